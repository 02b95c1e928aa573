// The page's side of the web console: the canvas the screen is painted on, keys and touches handed to
// the game, the pause, the alert box, the clock and the local storage that holds the score, and the
// start of each game in place. Linked into the page with --js-library; the C++ side declares these
// functions in web_page.h, web_clock.cpp and src/system/web/score_ops.cpp.

mergeInto(LibraryManager.library, {
  $QuendraxPage: {
    columns: 80,
    rows: 25,
    // The PC text palette: the game's colours 0..7, then their bright forms, which bold shows.
    palette: ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
              '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'],
    // The pad's buttons: the key each sends, as the keypad sends it, and the name it is known by.
    steps: [['up left', 'Numpad7', '7'], ['up', 'Numpad8', '8'], ['up right', 'Numpad9', '9'],
            ['left', 'Numpad4', '4'], null, ['right', 'Numpad6', '6'],
            ['down left', 'Numpad1', '1'], ['down', 'Numpad2', '2'], ['down right', 'Numpad3', '3']],
    // On the page a face in the dark blue (the player) is drawn in the bright blue of the same hue:
    // #0000aa is 1.58 : 1 against the black field, a dim dot at a phone's cell size; #5555ff is 4.1 : 1.
    // The terminal keeps the terminal's colours.
    faceColours: {1: 9},
    giveUpHold: 800,    // milliseconds the give-up button is held before the game is given up
    smallestCell: 6,    // CSS pixels of a cell's width under which an upright phone is told to turn
    canvas: null,
    ctx: null,
    cellWidth: 8,
    cellHeight: 16,
    latest: null,       // the cells last handed over by the game, painted at the next display frame
    shown: null,        // the cells on the canvas
    paintAsked: false,  // a display frame has been asked for
    shades: {},         // light-shade patterns by colour, for the cell size in force
    touch: false,       // the pad is shown: a touch screen, or a touch seen
    playing: false,     // the game is in play, not on a text screen (quendrax_page_play)
    paused: false,      // play holds until a key or a tap (the player, a blur, a hidden page)
    keyWaiter: null,    // wakes a readKey that waits for a key
    holdWaiter: null,   // wakes a frame held by the pause
    alertDone: null,    // wakes the game when the alert is dismissed
    giveUpTimer: null,  // runs while the give-up button is held
    giveUpPointer: null,  // the pointer that holds it
    shows: 0,           // screens handed over, frames of play and text screens together
    paints: 0,          // display frames that painted the canvas
    holds: 0,           // frames held by the pause
    games: 0,           // games started in this page
    firstScreenAt: null,  // page time of the first screen painted
    clockStart: null,
    firstReading: 0,

    element: function(id) { return document.getElementById(id); },

    open: function() {
      var page = QuendraxPage;
      ++page.games;
      page.playing = false;
      page.paused = false;
      if (page.canvas) {
        page.showPause();
        return;
      }
      page.canvas = page.element('screen');
      // Desynchronized: the browser may show the canvas without waiting on the rest of the page's
      // rendering, which costs Chromium a seventh less processor time in idle play here.
      page.ctx = page.canvas.getContext('2d', {alpha: false, desynchronized: true});
      page.latest = new Uint32Array(page.columns * page.rows);
      page.shown = new Uint32Array(page.columns * page.rows);
      page.touch = !!(navigator.maxTouchPoints > 0 || ('ontouchstart' in window) ||
                      (window.matchMedia && window.matchMedia('(pointer: coarse)').matches));
      page.buildPad();
      page.layout();
      window.addEventListener('resize', function() { page.layout(); page.redraw(); });
      window.addEventListener('keydown', page.onKey, true);
      window.addEventListener('blur', function() { page.pause(); });
      document.addEventListener('visibilitychange', function() { if (document.hidden) page.pause(); });
      // A touch shows the pad (a laptop's touch screen reports none beforehand); a tap anywhere but on
      // the page's controls ends a text screen, and goes on from a pause. Taps in play do nothing else.
      document.addEventListener('pointerdown', function(e) {
        if (e.pointerType === 'touch' && !page.touch) {
          page.touch = true;
          page.layout();
          page.redraw();
        }
        if (!page.element('alert').hidden) return;
        // Controls act for themselves, paused or not: the pause button's click must not find play
        // gone on already, nor a step button's press step at once.
        if (e.target.closest && e.target.closest('button, input')) return;
        e.preventDefault();
        page.canvas.focus();
        if (page.paused) page.goOn();
        else if (!page.playing) page.sendKey('Space', ' ');
      }, true);
      document.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      page.element('pause').addEventListener('click', function() {
        if (page.paused) page.goOn();
        else page.pause();
        page.canvas.focus();
      });
      page.element('alert-ok').addEventListener('click', page.dismissAlert);
      page.canvas.focus();
      page.publish();
    },

    // The pad: eight steps round the pause, and the give-up button, which acts only when held.
    buildPad: function() {
      var page = QuendraxPage;
      var pad = page.element('pad');
      page.steps.forEach(function(step) {
        var button = document.createElement('button');
        button.type = 'button';
        var press;
        if (step) {
          button.setAttribute('aria-label', step[0]);
          button.className = 'step';
          button.textContent = {'up left': '\u2196', 'up': '\u2191', 'up right': '\u2197', 'left': '\u2190',
                                'right': '\u2192', 'down left': '\u2199', 'down': '\u2193',
                                'down right': '\u2198'}[step[0]];
          press = function() {
            if (page.paused) page.goOn();
            else page.sendKey(step[1], step[2]);
          };
        } else {
          button.setAttribute('aria-label', 'pause');
          button.className = 'centre';
          button.textContent = '\u2016';
          press = function() {
            if (page.paused) page.goOn();
            else page.pause();
          };
        }
        // A finger steps as it lands; a click that comes from no pointer (Enter or Space on the
        // focused button) presses it too.
        button.addEventListener('pointerdown', function(e) {
          e.preventDefault();
          press();
        });
        button.addEventListener('click', function(e) { if (e.detail === 0) press(); });
        pad.appendChild(button);
      });
      // Give up: held for giveUpHold, the button filling meanwhile; lifted, cancelled or slid off
      // before, nothing. A touch is captured by the button it lands on, which then hears no leaving:
      // the capture is let go, and every move of the holding pointer is checked against the button.
      var giveUp = page.element('give-up');
      giveUp.style.transitionDuration = page.giveUpHold + 'ms';
      var release = function() {
        if (page.giveUpTimer !== null) clearTimeout(page.giveUpTimer);
        page.giveUpTimer = null;
        page.giveUpPointer = null;
        giveUp.classList.remove('holding');
      };
      giveUp.addEventListener('pointerdown', function(e) {
        e.preventDefault();
        if (page.paused) page.goOn();
        release();
        if (giveUp.hasPointerCapture(e.pointerId)) giveUp.releasePointerCapture(e.pointerId);
        page.giveUpPointer = e.pointerId;
        giveUp.classList.add('holding');
        page.giveUpTimer = setTimeout(function() {
          release();
          if (page.playing) page.sendKey('Escape', 'Escape');
        }, page.giveUpHold);
      });
      document.addEventListener('pointermove', function(e) {
        if (e.pointerId !== page.giveUpPointer) return;
        var r = giveUp.getBoundingClientRect();
        if (e.clientX < r.left || e.clientX >= r.right || e.clientY < r.top || e.clientY >= r.bottom) release();
      }, true);
      ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(kind) { giveUp.addEventListener(kind, release); });
      // Enter or Space on the focused button: as Esc gives up, which is the keyboard's way.
      giveUp.addEventListener('click', function(e) {
        if (e.detail === 0 && page.playing) page.sendKey('Escape', 'Escape');
      });
    },

    // What the tests, the benchmarks and other parts of the page read of the game and use.
    publish: function() {
      var page = QuendraxPage;
      window.quendrax = {
        text: function(row) {
          var s = '';
          for (var x = 0; x < page.columns; ++x) {
            var p = page.shown[row * page.columns + x] & 0x1fffff;
            s += p ? String.fromCodePoint(p) : ' ';
          }
          return s;
        },
        cell: function(x, y) {
          var v = page.shown[y * page.columns + x];
          return {picture: v & 0x1fffff, fg: (v >>> 21) & 7, bg: (v >>> 24) & 7, bold: (v >>> 27) & 1};
        },
        geometry: function() {
          return {cellWidth: page.cellWidth, cellHeight: page.cellHeight, ratio: window.devicePixelRatio || 1};
        },
        shows: function() { return page.shows; },
        paints: function() { return page.paints; },
        holds: function() { return page.holds; },
        hops: function() { return page.hops; },
        games: function() { return page.games; },
        paused: function() { return page.paused; },
        playing: function() { return page.playing; },
        touch: function() { return page.touch; },
        firstScreenAt: function() { return page.firstScreenAt; },
        alert: function() {
          var box = page.element('alert');
          return box.hidden ? null : {caption: page.element('alert-caption').textContent,
                                      text: page.element('alert-text').textContent,
                                      detail: page.element('alert-detail').textContent};
        },
        state: function() {
          var p = Module['_quendrax_probe']() >> 2;
          var names = ['level', 'score', 'tick', 'countdown', 'soldiers', 'playerX', 'playerY', 'highScore'];
          var state = {};
          for (var i = 0; i < names.length; ++i) state[names[i]] = HEAP32[p + i];
          return state;
        },
        pause: function() { page.pause(); },
        // A key given to the game as if typed: the replay's buttons are its keys.
        press: function(code, key) { page.sendKey(code, key); },
        goOn: function() { page.goOn(); },
        // Called when a game has ended, before the next starts at the title; another part of the page
        // may put its own step here, and call next() to go on to the title.
        afterGame: function(next) { next(); }
      };
    },

    // Whole cells of whole device pixels, as large as the room left holds, each twice as high as wide.
    // With the pad, the field and the pad share the window: side by side in landscape, the pad under
    // the field upright.
    layout: function() {
      var page = QuendraxPage;
      var ratio = window.devicePixelRatio || 1;
      var body = document.body;
      var upright = window.innerHeight > window.innerWidth;
      body.classList.toggle('touch', page.touch);
      body.classList.toggle('upright', page.touch && upright);
      page.element('keys').textContent = page.touch
          ? 'Tap to begin. The pad steps; \u2016 pauses; hold give up to end the game.'
          : 'Step: numeric keypad, arrows, or the letters around S (Q W E, A D, Z X C). Esc: give up. P: pause.';
      var pad = page.element('controls');
      // The room the recordings' bar takes under the screen (web/quendrax_replay_pre.js).
      var below = Module['quendraxReplay'] ? Module['quendraxReplay'].room() : 0;
      // The field's edge takes a CSS pixel on each side.
      var roomWidth = window.innerWidth - 2, roomHeight = window.innerHeight - page.element('bar').offsetHeight - below - 2;
      var turn = page.element('turn');
      turn.hidden = true;
      if (page.touch && upright) roomHeight -= pad.offsetHeight;
      else if (page.touch) roomWidth -= pad.offsetWidth;
      var width = Math.floor(Math.min(roomWidth * ratio / page.columns, roomHeight * ratio / (2 * page.rows)));
      if (width < 2) width = 2;
      // Upright, a phone's cells are too small to see the soldier by: the notice asks for landscape.
      if (page.touch && upright && width / ratio < page.smallestCell) {
        turn.hidden = false;
        var less = Math.floor((roomHeight - turn.offsetHeight - 6) * ratio / (2 * page.rows));
        if (less < width) width = Math.max(2, less);
      }
      page.cellWidth = width;
      page.cellHeight = 2 * width;
      page.canvas.width = page.columns * page.cellWidth;
      page.canvas.height = page.rows * page.cellHeight;
      page.canvas.style.width = (page.canvas.width / ratio) + 'px';
      page.canvas.style.height = (page.canvas.height / ratio) + 'px';
      page.shades = {};
      var size = Math.min(Math.round(page.cellHeight * 0.8), Math.round(page.cellWidth * 1.6));
      page.ctx.font = size + 'px "DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace';
      page.ctx.textAlign = 'center';
      page.ctx.textBaseline = 'middle';
    },

    redraw: function() {
      var page = QuendraxPage;
      for (var i = 0; i < page.shown.length; ++i) page.drawCell(i, page.shown[i]);
    },

    // The game's cells are kept; the canvas is painted once a display frame at most, and only when
    // a cell has changed, so frames the display never shows cost no drawing.
    show: function(cells) {
      var page = QuendraxPage;
      // The benchmark's record of when each frame was handed over.
      if (window.quendraxFrameTimes) window.quendraxFrameTimes.push(performance.now());
      var latest = page.latest, changed = page.shows === 0;
      for (var i = 0; i < cells.length; ++i) {
        if (cells[i] !== latest[i]) {
          latest[i] = cells[i];
          changed = true;
        }
      }
      ++page.shows;
      if (changed && !page.paintAsked) {
        page.paintAsked = true;
        requestAnimationFrame(page.paint);
      }
    },

    paint: function() {
      var page = QuendraxPage;
      var first = page.paints === 0;
      page.paintAsked = false;
      for (var i = 0; i < page.latest.length; ++i) {
        if (page.latest[i] !== page.shown[i] || first) {
          page.shown[i] = page.latest[i];
          page.drawCell(i, page.latest[i]);
        }
      }
      ++page.paints;
      if (page.firstScreenAt === null) page.firstScreenAt = performance.now();
    },

    // The light shade: a quarter of the cell's dots, laid on the canvas as a whole, so that shaded
    // cells side by side meet without a seam.
    shade: function(colour) {
      var page = QuendraxPage;
      if (!page.shades[colour]) {
        var dot = Math.max(1, Math.round(page.cellWidth / 8));
        var tile = document.createElement('canvas');
        tile.width = 4 * dot;
        tile.height = 2 * dot;
        var t = tile.getContext('2d');
        t.fillStyle = colour;
        t.fillRect(0, 0, dot, dot);
        t.fillRect(2 * dot, dot, dot, dot);
        page.shades[colour] = page.ctx.createPattern(tile, 'repeat');
      }
      return page.shades[colour];
    },

    face: function(cx, cy, w, fg, bg, filled) {
      var ctx = QuendraxPage.ctx;
      var line = Math.max(1, w * 0.09);
      var features = filled ? bg : fg;
      ctx.beginPath();
      ctx.arc(cx, cy, w * 0.44, 0, 2 * Math.PI);
      if (filled) {
        ctx.fillStyle = fg;
        ctx.fill();
      } else {
        ctx.strokeStyle = fg;
        ctx.lineWidth = line;
        ctx.stroke();
      }
      ctx.fillStyle = features;
      ctx.fillRect(cx - w * 0.22, cy - w * 0.2, w * 0.12, w * 0.12);
      ctx.fillRect(cx + w * 0.1, cy - w * 0.2, w * 0.12, w * 0.12);
      ctx.beginPath();
      ctx.arc(cx, cy + w * 0.02, w * 0.24, 0.15 * Math.PI, 0.85 * Math.PI);
      ctx.strokeStyle = features;
      ctx.lineWidth = line;
      ctx.stroke();
    },

    // One cell: its background, then its picture. Blocks and the shade fill the cell to its edges; the
    // faces, the diamond and the bullet are drawn as shapes; everything else is the font's character.
    drawCell: function(i, v) {
      var page = QuendraxPage;
      var ctx = page.ctx;
      var w = page.cellWidth, h = page.cellHeight;
      var x = (i % page.columns) * w, y = Math.floor(i / page.columns) * h;
      var picture = v & 0x1fffff;
      var fg = page.palette[((v >>> 21) & 7) + ((v >>> 27) & 1 ? 8 : 0)];
      var bg = page.palette[(v >>> 24) & 7];
      ctx.fillStyle = bg;
      ctx.fillRect(x, y, w, h);
      var cx = x + w / 2, cy = y + h / 2;
      switch (picture) {
      case 0: case 0x20: return;
      case 0x2588: ctx.fillStyle = fg; ctx.fillRect(x, y, w, h); return;
      case 0x2584: ctx.fillStyle = fg; ctx.fillRect(x, y + h / 2, w, h / 2); return;
      case 0x2580: ctx.fillStyle = fg; ctx.fillRect(x, y, w, h / 2); return;
      case 0x2591: ctx.fillStyle = page.shade(fg); ctx.fillRect(x, y, w, h); return;
      case 0x263a: case 0x263b:
        var lifted = page.faceColours[((v >>> 21) & 7) + ((v >>> 27) & 1 ? 8 : 0)];
        page.face(cx, cy, w, lifted === undefined ? fg : page.palette[lifted], bg, picture === 0x263b);
        return;
      case 0x2666:
        ctx.fillStyle = fg;
        ctx.beginPath();
        ctx.moveTo(cx, cy - w * 0.5);
        ctx.lineTo(cx + w * 0.42, cy);
        ctx.lineTo(cx, cy + w * 0.5);
        ctx.lineTo(cx - w * 0.42, cy);
        ctx.closePath();
        ctx.fill();
        return;
      case 0x2219:
        ctx.fillStyle = fg;
        ctx.fillRect(cx - w * 0.14, cy - w * 0.14, w * 0.28, w * 0.28);
        return;
      default:
        ctx.fillStyle = fg;
        ctx.fillText(String.fromCodePoint(picture), cx, cy);
      }
    },

    onKey: function(e) {
      var page = QuendraxPage;
      if (!page.element('alert').hidden) {
        // The alert is modal: it takes every key, and Enter, Space and Esc dismiss it.
        if (e.ctrlKey || e.altKey || e.metaKey) return;
        e.preventDefault();
        if (e.key === 'Enter' || e.key === ' ' || e.key === 'Escape') page.dismissAlert();
        return;
      }
      // The page's own controls: Tab moves the focus through them (it is no key of the game's on the
      // page), and Enter or Space press the one that has it, in play or not. Every other key is the
      // game's, wherever the focus.
      var focused = document.activeElement;
      var onControl = focused && focused !== page.canvas && focused !== document.body && focused.closest &&
                      !!focused.closest('button, input');
      if (e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey) return;
      if (onControl && (e.key === 'Enter' || e.key === ' ')) return;
      if (e.ctrlKey || e.altKey || e.metaKey) {
        if (!(e.ctrlKey && e.altKey && !e.metaKey)) return;  // the browser's; Ctrl and Alt may be AltGr
      } else if (e.key === 'Shift' || e.key === 'CapsLock' || e.key === 'NumLock') {
        return;
      } else if (page.paused) {
        // The key that ends a pause does nothing else.
        e.preventDefault();
        page.goOn();
        return;
      } else if (page.playing && (e.code === 'KeyP' || e.code === 'Pause' || e.key === 'Pause')) {
        e.preventDefault();
        page.pause();
        return;
      }
      var modifiers = (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.metaKey ? 4 : 0) | (e.shiftKey ? 8 : 0);
      if (page.sendKey(e.code || '', e.key || '', modifiers) & 2) e.preventDefault();
    },

    // A key given to the console as a keyboard's: a key event, a tap on the field or a pad button.
    sendKey: function(code, key, modifiers) {
      var page = QuendraxPage;
      var stack = stackSave();
      var taken = Module['_quendrax_console_key'](allocateUTF8OnStack(code), allocateUTF8OnStack(key), modifiers || 0);
      stackRestore(stack);
      if ((taken & 1) && page.keyWaiter) {
        var wake = page.keyWaiter;
        page.keyWaiter = null;
        wake();
      }
      return taken;
    },

    // Holds play (in play only: a text screen waits for a key anyway) and says so over the field.
    pause: function() {
      var page = QuendraxPage;
      if (!page.playing || page.paused) return;
      page.paused = true;
      page.showPause();
    },

    goOn: function() {
      var page = QuendraxPage;
      if (!page.paused) return;
      page.paused = false;
      page.showPause();
      if (page.holdWaiter && !document.hidden) {
        var wake = page.holdWaiter;
        page.holdWaiter = null;
        wake();
      }
    },

    showPause: function() {
      var page = QuendraxPage;
      page.element('paused').hidden = !page.paused;
      var button = page.element('pause');
      button.textContent = page.paused ? 'Go on' : 'Pause';
      button.disabled = !page.playing;
      button.setAttribute('aria-pressed', page.paused ? 'true' : 'false');
    },

    setPlaying: function(on) {
      var page = QuendraxPage;
      page.playing = on;
      if (!on) page.paused = false;
      page.showPause();
    },

    dismissAlert: function() {
      var page = QuendraxPage;
      var box = page.element('alert');
      if (box.hidden) return;
      box.hidden = true;
      page.canvas.focus();
      var wake = page.alertDone;
      page.alertDone = null;
      if (wake) wake();
    },

    // The next game, from the title, in this page: main runs again on the same module.
    startGame: function() {
      setTimeout(function() { Module['_main'](0, 0); }, 0);
    },

    // The count of milliseconds at page time `now`: the first reading, then whole milliseconds since,
    // less the lag (at most a millisecond) that naps keep to (settle).
    clock: function(now) {
      var page = QuendraxPage;
      if (page.clockStart === null) {
        page.clockStart = now;
        // A test may set the first reading, which seeds the game, before the page loads.
        page.firstReading = typeof window.quendraxFirstClockReading === 'number'
            ? window.quendraxFirstClockReading : Math.floor(performance.timeOrigin + now);
      }
      return (page.firstReading + Math.floor(now - page.clockStart - page.lag)) >>> 0;
    },

    // The page time at which the count reaches `target`, when that is at most a second ahead of the
    // reading at `now`; null otherwise (the target is past, or the count has wrapped under it).
    timeOf: function(target, now) {
      var page = QuendraxPage;
      var ahead = ((target >>> 0) - page.clock(now)) >>> 0;
      if (ahead === 0 || ahead > 1000) return null;
      return page.clockStart + page.lag + (((target >>> 0) - page.firstReading) >>> 0);
    },

    // A nap for `target` woken at page time `now`. Timers count whole milliseconds and fire late by a
    // fraction of one, or more now and then (and in Firefox the page's time itself steps by whole
    // milliseconds, at random edges), so a nap woken in the millisecond after its target's is counted
    // as on time: the count is let lag the page's time by what that takes, with a third of a
    // millisecond to spare for the rest of the wake, never by more than a millisecond and no more than
    // it must. Each frame then lasts ten counted milliseconds, and the count keeps to the page's time.
    settle: function(target, now) {
      var page = QuendraxPage;
      var past = now - page.clockStart - (((target >>> 0) - page.firstReading) >>> 0);
      if (past >= 0 && past < 1.7) page.lag = Math.max(0, past - 0.7);
    },

    // A timer's lateness, learned as a running mean of what timers do, not of any single one.
    learnLateness: function(late) {
      var page = QuendraxPage;
      if (late >= 0 && late < 4) page.timerLate += (late - page.timerLate) * 0.1;
    },

    lag: 0,             // milliseconds the count lags the page's time by, 0 to 1 (settle)
    timerLate: 0,       // how late the browser's timers fire, in milliseconds, as learned so far
    hops: 0,            // message hops made to finish naps woken early
    hopPort: null,      // a message channel's sending end: one hop is one message through it
    hopWaiting: null,   // called when the hop in flight arrives

    // The end of a nap: done when the count has reached target, else one more hop.
    finishNap: function(target, wake) {
      var page = QuendraxPage;
      var now = performance.now();
      if (page.timeOf(target, now) === null) {
        wake();
        return;
      }
      page.settle(target, now);
      if (!page.hopPort) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() {
          var next = page.hopWaiting;
          page.hopWaiting = null;
          if (next) next();
        };
        page.hopPort = channel.port2;
      }
      ++page.hops;
      page.hopWaiting = function() { page.finishNap(target, wake); };
      page.hopPort.postMessage(0);
    },

    storage: function() {
      try {
        return window.localStorage;
      } catch (e) {
        return null;
      }
    },

    storageKey: function(name) { return 'quendrax/' + UTF8ToString(name); }
  },

  quendrax_page_open__deps: ['$QuendraxPage'],
  quendrax_page_open: function() { QuendraxPage.open(); },

  // A game has ended: after what the page puts at the end of a game, the next one begins at the title.
  quendrax_page_close__deps: ['$QuendraxPage'],
  quendrax_page_close: function() {
    var page = QuendraxPage;
    page.setPlaying(false);
    setTimeout(function() { window.quendrax.afterGame(page.startGame); }, 0);
  },

  quendrax_page_show__deps: ['$QuendraxPage'],
  quendrax_page_show: function(cells) {
    QuendraxPage.show(HEAPU32.subarray(cells >> 2, (cells >> 2) + QuendraxPage.columns * QuendraxPage.rows));
  },

  quendrax_page_wait_key__deps: ['$QuendraxPage'],
  quendrax_page_wait_key: function() {
    return Asyncify.handleSleep(function(wake) { QuendraxPage.keyWaiter = wake; });
  },

  quendrax_page_play__deps: ['$QuendraxPage'],
  quendrax_page_play: function(on) { QuendraxPage.setPlaying(!!on); },

  quendrax_page_held__deps: ['$QuendraxPage'],
  quendrax_page_held: function() {
    // A page hidden in play holds, and stays paused when shown again until the player goes on.
    if (document.hidden) QuendraxPage.pause();
    return QuendraxPage.paused ? 1 : 0;
  },

  quendrax_page_hold__deps: ['$QuendraxPage'],
  quendrax_page_hold: function() {
    return Asyncify.handleSleep(function(wake) {
      var page = QuendraxPage;
      ++page.holds;
      if (!page.paused) wake();
      else page.holdWaiter = wake;
    });
  },

  quendrax_page_alert__deps: ['$QuendraxPage'],
  quendrax_page_alert: function(text, caption, detail) {
    return Asyncify.handleSleep(function(wake) {
      var page = QuendraxPage;
      page.element('alert-caption').textContent = UTF8ToString(caption);
      page.element('alert-text').textContent = UTF8ToString(text);
      var line = UTF8ToString(detail);
      var detailLine = page.element('alert-detail');
      detailLine.textContent = line;
      detailLine.hidden = line === '';
      page.alertDone = wake;
      page.element('alert').hidden = false;
      page.element('alert-ok').focus();
    });
  },

  quendrax_page_clock__deps: ['$QuendraxPage'],
  quendrax_page_clock: function() { return QuendraxPage.clock(performance.now()); },

  // Sleeps until the count reaches target, on one timer aimed at that moment by the lateness learned
  // so far, and settles the wake on time (settle). A timer that fires early finishes the wait on
  // message hops, which no timer clamp delays. Meanwhile the browser has its turn and the clock is not
  // read.
  quendrax_page_nap_until__deps: ['$QuendraxPage'],
  quendrax_page_nap_until: function(target) {
    // Woken, the game's stack is wound back through this call again: only then is handleSleep called
    // without a decision of its own to make, which ends the rewind.
    var page = QuendraxPage;
    if (Asyncify.state === Asyncify.State.Normal && page.timeOf(target, performance.now()) === null) return;
    return Asyncify.handleSleep(function(wake) {
      var now = performance.now();
      var at = page.timeOf(target, now);
      if (at === null) {
        wake();
        return;
      }
      var delay = Math.max(0, Math.ceil(at - now - page.timerLate));
      var asked = now + delay;
      setTimeout(function() {
        var woke = performance.now();
        page.learnLateness(woke - asked);
        page.settle(target, woke);
        page.finishNap(target, wake);
      }, delay);
    });
  },

  quendrax_page_storage_read__deps: ['$QuendraxPage'],
  quendrax_page_storage_read: function(name, bytes, size) {
    var value;
    try {
      var storage = QuendraxPage.storage();
      if (!storage) return -2;
      value = storage.getItem(QuendraxPage.storageKey(name));
    } catch (e) {
      return -2;
    }
    if (value === null) return -1;
    var count = 0;
    while (count < size && /^[0-9a-f]{2}$/i.test(value.substr(2 * count, 2))) {
      HEAPU8[bytes + count] = parseInt(value.substr(2 * count, 2), 16);
      ++count;
    }
    return count;
  },

  quendrax_page_storage_write__deps: ['$QuendraxPage'],
  quendrax_page_storage_write: function(name, bytes, size) {
    var value = '';
    for (var i = 0; i < size; ++i) value += (0x100 + HEAPU8[bytes + i]).toString(16).substr(1);
    try {
      var storage = QuendraxPage.storage();
      if (!storage) return -2;
      storage.setItem(QuendraxPage.storageKey(name), value);
    } catch (e) {
      var full = e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' || e.code === 22);
      return full ? -1 : -2;
    }
    return 0;
  }
});
