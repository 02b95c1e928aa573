// The page's side of the web console: the canvas the screen is drawn on, keys handed to the game, the
// hold while the page is hidden, the alert box, the clock and the local storage that holds the score.
// Linked into the page with --js-library; the C++ side declares these functions in web_page.h,
// web_clock.cpp and web_scorefile.cpp.

mergeInto(LibraryManager.library, {
  $QuendraxPage: {
    columns: 80,
    rows: 25,
    // The PC text palette: the game's colours 0..7, then their bright forms, which bold shows.
    palette: ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
              '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'],
    canvas: null,
    ctx: null,
    cellWidth: 8,
    cellHeight: 16,
    shown: null,        // the cells on the canvas, as the game packed them
    shades: {},         // light-shade patterns by colour, for the cell size in force
    keyWaiter: null,    // wakes a readKey that waits for a key
    visibleWaiter: null,  // wakes a frame held while the page is hidden
    alertDone: null,    // wakes the game when the alert is dismissed
    shows: 0,           // screens shown, frames of play and text screens together
    holds: 0,           // frames held because the page was hidden
    firstScreenAt: null,  // page time of the first screen shown
    clockStart: null,
    firstReading: 0,

    open: function() {
      var page = QuendraxPage;
      page.canvas = document.getElementById('screen');
      page.ctx = page.canvas.getContext('2d', {alpha: false});
      page.shown = new Uint32Array(page.columns * page.rows);
      page.layout();
      window.addEventListener('resize', function() { page.layout(); page.redraw(); });
      window.addEventListener('keydown', page.onKey, true);
      document.addEventListener('visibilitychange', function() {
        if (!document.hidden && page.visibleWaiter) {
          var wake = page.visibleWaiter;
          page.visibleWaiter = null;
          wake();
        }
      });
      document.getElementById('alert-ok').addEventListener('click', page.dismissAlert);
      page.canvas.focus();
      // What the tests and the benchmarks read of the page.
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
        holds: function() { return page.holds; },
        firstScreenAt: function() { return page.firstScreenAt; },
        alert: function() {
          var box = document.getElementById('alert');
          return box.hidden ? null : {caption: document.getElementById('alert-caption').textContent,
                                      text: document.getElementById('alert-text').textContent,
                                      detail: document.getElementById('alert-detail').textContent};
        },
        state: function() {
          var p = Module['_quendrax_probe']() >> 2;
          var names = ['level', 'score', 'tick', 'countdown', 'soldiers', 'playerX', 'playerY', 'highScore'];
          var state = {};
          for (var i = 0; i < names.length; ++i) state[names[i]] = HEAP32[p + i];
          return state;
        }
      };
    },

    // Whole cells of whole device pixels, as large as the window holds, each twice as high as wide.
    layout: function() {
      var page = QuendraxPage;
      var ratio = window.devicePixelRatio || 1;
      // The room the recordings' bar takes under the screen (web/quendrax_replay_pre.js).
      var below = Module['quendraxReplay'] ? Module['quendraxReplay'].room() : 0;
      var width = Math.floor(Math.min(window.innerWidth * ratio / page.columns,
                                      (window.innerHeight - below) * ratio / (2 * page.rows)));
      if (width < 2) width = 2;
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

    show: function(cells) {
      var page = QuendraxPage;
      for (var i = 0; i < cells.length; ++i) {
        if (cells[i] !== page.shown[i] || page.shows === 0) {
          page.shown[i] = cells[i];
          page.drawCell(i, cells[i]);
        }
      }
      ++page.shows;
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
      case 0x263a: page.face(cx, cy, w, fg, bg, false); return;
      case 0x263b: page.face(cx, cy, w, fg, bg, true); return;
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
      if (!document.getElementById('alert').hidden) {
        // The alert is modal: it takes every key, and Enter, Space and Esc dismiss it.
        if (e.ctrlKey || e.altKey || e.metaKey) return;
        e.preventDefault();
        if (e.key === 'Enter' || e.key === ' ' || e.key === 'Escape') page.dismissAlert();
        return;
      }
      var modifiers = (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.metaKey ? 4 : 0);
      var stack = stackSave();
      var taken = Module['_quendrax_console_key'](allocateUTF8OnStack(e.code || ''),
                                                  allocateUTF8OnStack(e.key || ''), modifiers);
      stackRestore(stack);
      if (taken & 2) e.preventDefault();
      if ((taken & 1) && page.keyWaiter) {
        var wake = page.keyWaiter;
        page.keyWaiter = null;
        wake();
      }
    },

    dismissAlert: function() {
      var page = QuendraxPage;
      var box = document.getElementById('alert');
      if (box.hidden) return;
      box.hidden = true;
      page.canvas.focus();
      var wake = page.alertDone;
      page.alertDone = null;
      if (wake) wake();
    },

    // The count of milliseconds at page time `now`: the first reading, then whole milliseconds since.
    clock: function(now) {
      var page = QuendraxPage;
      if (page.clockStart === null) {
        page.clockStart = now;
        // A test may set the first reading, which seeds the game, before the page loads.
        page.firstReading = typeof window.quendraxFirstClockReading === 'number'
            ? window.quendraxFirstClockReading : Math.floor(performance.timeOrigin + now);
      }
      return (page.firstReading + Math.floor(now - page.clockStart)) >>> 0;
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

  // A run of the game has ended: the next one starts from the title, as a player would start the
  // game again in a terminal.
  quendrax_page_close__deps: ['$QuendraxPage'],
  quendrax_page_close: function() { window.location.reload(); },

  quendrax_page_show__deps: ['$QuendraxPage'],
  quendrax_page_show: function(cells) {
    QuendraxPage.show(HEAPU32.subarray(cells >> 2, (cells >> 2) + QuendraxPage.columns * QuendraxPage.rows));
  },

  quendrax_page_wait_key__deps: ['$QuendraxPage'],
  quendrax_page_wait_key: function() {
    return Asyncify.handleSleep(function(wake) { QuendraxPage.keyWaiter = wake; });
  },

  quendrax_page_hidden: function() { return document.hidden ? 1 : 0; },

  quendrax_page_wait_visible__deps: ['$QuendraxPage'],
  quendrax_page_wait_visible: function() {
    return Asyncify.handleSleep(function(wake) {
      ++QuendraxPage.holds;
      if (!document.hidden) wake();
      else QuendraxPage.visibleWaiter = wake;
    });
  },

  quendrax_page_alert__deps: ['$QuendraxPage'],
  quendrax_page_alert: function(text, caption, detail) {
    return Asyncify.handleSleep(function(wake) {
      document.getElementById('alert-caption').textContent = UTF8ToString(caption);
      document.getElementById('alert-text').textContent = UTF8ToString(text);
      var line = UTF8ToString(detail);
      var detailLine = document.getElementById('alert-detail');
      detailLine.textContent = line;
      detailLine.hidden = line === '';
      QuendraxPage.alertDone = wake;
      document.getElementById('alert').hidden = false;
      document.getElementById('alert-ok').focus();
    });
  },

  quendrax_page_clock__deps: ['$QuendraxPage'],
  quendrax_page_clock: function() { return QuendraxPage.clock(performance.now()); },

  // Sleeps until the moment the count reaches target, less what the browser's whole-millisecond timers
  // cannot hit: the frame loop polls the clock for that last fraction, so a frame lasts 10 ms, not 11.
  quendrax_page_nap_until__deps: ['$QuendraxPage'],
  quendrax_page_nap_until: function(target) {
    // Woken, the game's stack is wound back through this call again: only then is handleSleep called
    // without a decision of its own to make, which ends the rewind.
    var delay = 0;
    if (Asyncify.state === Asyncify.State.Normal) {
      var page = QuendraxPage;
      var now = performance.now();
      var ahead = ((target >>> 0) - page.clock(now)) >>> 0;
      if (ahead === 0 || ahead > 1000) return;
      var elapsed = now - page.clockStart;
      delay = Math.floor(ahead - (elapsed - Math.floor(elapsed)));
      if (delay < 1) return;
    }
    return Asyncify.handleSleep(function(wake) { setTimeout(wake, delay); });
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
