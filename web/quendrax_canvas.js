// The page's canvas: the game's cells kept and painted when they change, each cell drawn in the PC
// palette, and the layout that sizes the cells to the room the page leaves. Linked into the page with
// --js-library; web/quendrax_page.js starts it.

mergeInto(LibraryManager.library, {
  $QuendraxCanvas__deps: ['$QuendraxPage'],
  $QuendraxCanvas: {
    columns: 80,
    rows: 25,
    // The PC text palette: the game's colours 0..7, then their bright forms, which bold shows.
    palette: ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
              '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'],
    // On the page a face in the dark blue (the player) is drawn in the bright blue of the same hue:
    // #0000aa is 1.58 : 1 against the black field, a dim dot at a phone's cell size; #5555ff is 4.1 : 1.
    // The terminal keeps the terminal's colours.
    faceColours: {1: 9},
    smallestCell: 6,    // CSS pixels of a cell's width under which an upright phone is told to turn
    screen: null,       // the canvas element (setUp)
    ctx: null,
    cellWidth: 8,       // device pixels of a cell (layout)
    cellHeight: 16,
    shown: null,        // the cells on the canvas: the last screen the game handed over
    shades: {},         // light-shade patterns by colour, for the cell size in force
    shows: 0,           // screens handed over, frames of play and text screens together
    paints: 0,          // screens that changed the canvas
    firstScreenAt: null,  // page time of the first screen painted

    setUp: function() {
      var canvas = QuendraxCanvas;
      canvas.screen = QuendraxPage.element('screen');
      // Desynchronized: the browser may show the canvas without waiting on the rest of the page's
      // rendering. Painted from the game's wake (show), Chromium's renderer takes half the processor
      // time with it in idle play here.
      canvas.ctx = canvas.screen.getContext('2d', {alpha: false, desynchronized: true});
      canvas.shown = new Uint32Array(canvas.columns * canvas.rows);
    },

    // Whole cells of whole device pixels, as large as the room left holds, each twice as high as wide.
    // With the pad, the field and the pad share the window: side by side in landscape, the pad under
    // the field upright.
    layout: function() {
      var canvas = QuendraxCanvas;
      var ratio = window.devicePixelRatio || 1;
      var body = document.body, page = QuendraxPage;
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
      var width = Math.floor(Math.min(roomWidth * ratio / canvas.columns, roomHeight * ratio / (2 * canvas.rows)));
      if (width < 2) width = 2;
      // Upright, a phone's cells are too small to see the soldier by: the notice asks for landscape.
      if (page.touch && upright && width / ratio < canvas.smallestCell) {
        turn.hidden = false;
        var less = Math.floor((roomHeight - turn.offsetHeight - 6) * ratio / (2 * canvas.rows));
        if (less < width) width = Math.max(2, less);
      }
      canvas.cellWidth = width;
      canvas.cellHeight = 2 * width;
      canvas.screen.width = canvas.columns * canvas.cellWidth;
      canvas.screen.height = canvas.rows * canvas.cellHeight;
      canvas.screen.style.width = (canvas.screen.width / ratio) + 'px';
      canvas.screen.style.height = (canvas.screen.height / ratio) + 'px';
      canvas.shades = {};
      var size = Math.min(Math.round(canvas.cellHeight * 0.8), Math.round(canvas.cellWidth * 1.6));
      canvas.ctx.font = size + 'px "DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace';
      canvas.ctx.textAlign = 'center';
      canvas.ctx.textBaseline = 'middle';
    },

    redraw: function() {
      var canvas = QuendraxCanvas;
      for (var i = 0; i < canvas.shown.length; ++i) canvas.drawCell(i, canvas.shown[i]);
    },

    // The cells that changed are painted at once, from the game's own wake, and the browser shows the
    // canvas at its next display frame. Painting in that frame (requestAnimationFrame) instead would
    // cost a second wake and a round of the browser's frame scheduling for every screen: in idle play
    // that was half again the processor time of Chromium's whole renderer.
    show: function(cells) {
      var canvas = QuendraxCanvas;
      // The benchmark's record of when each frame was handed over.
      if (window.quendraxFrameTimes) window.quendraxFrameTimes.push(performance.now());
      var shown = canvas.shown, first = canvas.paints === 0, changed = first;
      for (var i = 0; i < cells.length; ++i) {
        if (cells[i] !== shown[i] || first) {
          shown[i] = cells[i];
          canvas.drawCell(i, cells[i]);
          changed = true;
        }
      }
      ++canvas.shows;
      if (!changed) return;
      ++canvas.paints;
      if (canvas.firstScreenAt === null) canvas.firstScreenAt = performance.now();
    },

    // The light shade: a quarter of the cell's dots, laid on the canvas as a whole, so that shaded
    // cells side by side meet without a seam.
    shade: function(colour) {
      var canvas = QuendraxCanvas;
      if (!canvas.shades[colour]) {
        var dot = Math.max(1, Math.round(canvas.cellWidth / 8));
        var tile = document.createElement('canvas');
        tile.width = 4 * dot;
        tile.height = 2 * dot;
        var t = tile.getContext('2d');
        t.fillStyle = colour;
        t.fillRect(0, 0, dot, dot);
        t.fillRect(2 * dot, dot, dot, dot);
        canvas.shades[colour] = canvas.ctx.createPattern(tile, 'repeat');
      }
      return canvas.shades[colour];
    },

    face: function(cx, cy, w, fg, bg, filled) {
      var ctx = QuendraxCanvas.ctx;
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
      var canvas = QuendraxCanvas;
      var ctx = canvas.ctx;
      var w = canvas.cellWidth, h = canvas.cellHeight;
      var x = (i % canvas.columns) * w, y = Math.floor(i / canvas.columns) * h;
      var picture = v & 0x1fffff;
      var fg = canvas.palette[((v >>> 21) & 7) + ((v >>> 27) & 1 ? 8 : 0)];
      var bg = canvas.palette[(v >>> 24) & 7];
      ctx.fillStyle = bg;
      ctx.fillRect(x, y, w, h);
      var cx = x + w / 2, cy = y + h / 2;
      switch (picture) {
      case 0: case 0x20: return;
      case 0x2588: ctx.fillStyle = fg; ctx.fillRect(x, y, w, h); return;
      case 0x2584: ctx.fillStyle = fg; ctx.fillRect(x, y + h / 2, w, h / 2); return;
      case 0x2580: ctx.fillStyle = fg; ctx.fillRect(x, y, w, h / 2); return;
      case 0x2591: ctx.fillStyle = canvas.shade(fg); ctx.fillRect(x, y, w, h); return;
      case 0x263a: case 0x263b:
        var lifted = canvas.faceColours[((v >>> 21) & 7) + ((v >>> 27) & 1 ? 8 : 0)];
        canvas.face(cx, cy, w, lifted === undefined ? fg : canvas.palette[lifted], bg, picture === 0x263b);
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
    }
  },

  quendrax_page_show__deps: ['$QuendraxCanvas'],
  quendrax_page_show: function(cells) {
    var canvas = QuendraxCanvas;
    canvas.show(HEAPU32.subarray(cells >> 2, (cells >> 2) + canvas.columns * canvas.rows));
  }
});
