// The page's side of the web console, its core: the state the page's parts share, the start of the
// page and of each game in place, the pause, the alert, and what the page shows its tests and its
// other parts (window.quendrax). The page's other parts: the canvas (web/quendrax_canvas.js), the keys,
// touches and the pad (web/quendrax_keys.js), the clock (web/quendrax_clock.js) and the score's local
// storage (web/quendrax_storage.js). Linked into the page with --js-library; the C++ side declares
// these functions in web_page.h.

mergeInto(LibraryManager.library, {
  $QuendraxPage__deps: ['$QuendraxCanvas', '$QuendraxKeys', '$QuendraxClock'],
  $QuendraxPage: {
    touch: false,       // the pad is shown: a touch screen, or a touch seen (QuendraxKeys)
    playing: false,     // the game is in play, not on a text screen (quendrax_page_play)
    paused: false,      // play holds until a key or a tap (the player, a blur, a hidden page)
    keyWaiter: null,    // wakes a readKey that waits for a key (QuendraxKeys.sendKey)
    holdWaiter: null,   // wakes a frame held by the pause
    alertDone: null,    // wakes the game when the alert is dismissed
    holds: 0,           // frames held by the pause
    games: 0,           // games started in this page

    element: function(id) { return document.getElementById(id); },

    open: function() {
      var page = QuendraxPage, canvas = QuendraxCanvas;
      ++page.games;
      page.playing = false;
      page.paused = false;
      if (canvas.screen) {
        page.showPause();
        return;
      }
      canvas.setUp();
      QuendraxKeys.setUp();
      canvas.layout();
      window.addEventListener('resize', function() { canvas.layout(); canvas.redraw(); });
      window.addEventListener('blur', function() { page.pause(); });
      document.addEventListener('visibilitychange', function() { if (document.hidden) page.pause(); });
      page.element('pause').addEventListener('click', function() {
        if (page.paused) page.goOn();
        else page.pause();
        canvas.screen.focus();
      });
      page.element('alert-ok').addEventListener('click', page.dismissAlert);
      canvas.screen.focus();
      page.publish();
    },

    // What the tests, the benchmarks and other parts of the page read of the game and use.
    publish: function() {
      var page = QuendraxPage, canvas = QuendraxCanvas;
      window.quendrax = {
        text: function(row) {
          var s = '';
          for (var x = 0; x < canvas.columns; ++x) {
            var p = canvas.shown[row * canvas.columns + x] & 0x1fffff;
            s += p ? String.fromCodePoint(p) : ' ';
          }
          return s;
        },
        cell: function(x, y) {
          var v = canvas.shown[y * canvas.columns + x];
          return {picture: v & 0x1fffff, fg: (v >>> 21) & 7, bg: (v >>> 24) & 7, bold: (v >>> 27) & 1};
        },
        geometry: function() {
          return {cellWidth: canvas.cellWidth, cellHeight: canvas.cellHeight, ratio: window.devicePixelRatio || 1};
        },
        shows: function() { return canvas.shows; },
        paints: function() { return canvas.paints; },
        holds: function() { return page.holds; },
        hops: function() { return QuendraxClock.hops; },
        games: function() { return page.games; },
        paused: function() { return page.paused; },
        playing: function() { return page.playing; },
        touch: function() { return page.touch; },
        firstScreenAt: function() { return canvas.firstScreenAt; },
        alert: function() {
          var box = page.element('alert');
          return box.hidden ? null : {caption: page.element('alert-caption').textContent,
                                      text: page.element('alert-text').textContent,
                                      detail: page.element('alert-detail').textContent};
        },
        state: function() {
          var p = Module['_quendrax_probe']() >> 2;
          var names = ['level', 'score', 'tick', 'countdown', 'soldiers', 'playerX', 'playerY', 'highScore',
                       'frames', 'framesBegun'];
          var state = {};
          for (var i = 0; i < names.length; ++i) state[names[i]] = HEAP32[p + i];
          return state;
        },
        pause: function() { page.pause(); },
        // A key given to the game as if typed: the replay's buttons are its keys.
        press: function(code, key) { QuendraxKeys.sendKey(code, key); },
        // One step by (dx, dy), each -1, 0 or 1, as the pad's button of that way sends it.
        step: function(dx, dy) {
          var step = QuendraxKeys.steps[(dy + 1) * 3 + dx + 1];
          if (step) QuendraxKeys.sendKey(step[1], step[2]);
        },
        // The game given up, in play only, as Esc and the held give-up button give it up.
        giveUp: function() { if (page.playing) QuendraxKeys.sendKey('Escape', 'Escape'); },
        giveUpHold: QuendraxKeys.giveUpHold,
        goOn: function() { page.goOn(); },
        dismissAlert: function() { page.dismissAlert(); },
        // Called when a game has ended, before the next starts at the title; another part of the page
        // may put its own step here, and call next() to go on to the title.
        afterGame: function(next) { next(); }
      };
    },

    // Holds play (in play only: a text screen waits for a key anyway) and says so over the field.
    pause: function() {
      var page = QuendraxPage;
      if (!page.playing || page.paused) return;
      page.paused = true;
      page.showPause();
      QuendraxClock.cutNap();  // the game holds at once, on the frame it shows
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
      QuendraxCanvas.screen.focus();
      var wake = page.alertDone;
      page.alertDone = null;
      if (wake) wake();
    },

    // The next game, from the title, in this page: main runs again on the same module.
    startGame: function() {
      setTimeout(function() { Module['_main'](0, 0); }, 0);
    }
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
  }
});
