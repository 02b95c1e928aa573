// A gamepad in the page (the Gamepad API, its standard mapping): the d-pad and the left stick step in
// eight directions, one step a press as the keys do; A or any face button ends a text screen and the
// alert; Start pauses and goes on; Select (Back) held as long as the give-up button gives up. A line
// under the field names them while a pad is connected. The pads are read once a display frame while
// one is connected, and not at all otherwise. Run before the game starts (--pre-js); it acts through
// window.quendrax as the page's keys and pad do.
(function() {
  var Faces = [0, 1, 2, 3];  // A, B, X, Y
  var Select = 8, Start = 9, Up = 12, Down = 13, Left = 14, Right = 15;
  // The stick steps once it is pushed past Out, and is back once under In; pushed out, it steps again
  // when it turns more than Turn from the middle of the way it stepped (a way is 45 degrees wide).
  var Out = 0.6, In = 0.3, Turn = Math.PI / 8 + Math.PI / 18;
  var Line = 'Gamepad: the d-pad or the left stick steps, A goes on, Start pauses, hold Select to give up.';

  var was = {};         // by pad index: {held: [button pressed], way: the stick's (-1: centred), since: Select's press}
  var reading = false;  // a read is asked for at the next display frame

  function pads() {
    var all = navigator.getGamepads ? navigator.getGamepads() : [];
    return Array.prototype.filter.call(all || [], function(p) { return p && p.connected !== false; });
  }

  function pressed(b) { return typeof b === 'object' ? !!(b && b.pressed) : b === 1; }

  // The line under the field, in the bar that names the keys (web/page.css lets it wrap).
  function showLine(on) {
    var bar = document.getElementById('bar');
    if (!bar) return;
    var line = document.getElementById('gamepad-line');
    if (!line) {
      line = document.createElement('span');
      line.id = 'gamepad-line';
      line.textContent = Line;
      line.hidden = true;
      bar.appendChild(line);
    }
    if (line.hidden === on) {
      line.hidden = !on;
      window.dispatchEvent(new Event('resize'));  // the field gives the line its room
    }
  }

  // The way (0 right, then clockwise by 45 degrees; -1 none) the stick points now, from the way before.
  function stickWay(x, y, before) {
    var r = Math.sqrt(x * x + y * y);
    if (r < In) return -1;
    if (r < Out && before < 0) return -1;
    var angle = Math.atan2(y, x);
    if (before >= 0) {
      var off = Math.abs(angle - before * Math.PI / 4) % (2 * Math.PI);
      if (Math.min(off, 2 * Math.PI - off) <= Turn) return before;
    }
    return (Math.round(angle / (Math.PI / 4)) + 8) % 8;
  }

  function read(pad, game, now) {
    var last = was[pad.index] || {held: [], way: -1, since: null};
    var held = Array.prototype.map.call(pad.buttons, pressed);
    var down = function(i) { return !!held[i] && !last.held[i]; };
    var axes = pad.axes || [];
    var way = stickWay(axes[0] || 0, axes[1] || 0, last.way);
    var anyDown = held.some(function(h, i) { return down(i); }) || (way >= 0 && way !== last.way);
    var focused = document.activeElement;
    var elsewhere = focused && focused.closest && focused.closest('.own-keys');  // the hall's view, a text field
    if (!game || elsewhere) {
      // Nothing acts.
    } else if (game.alert()) {
      if (Faces.some(down)) game.dismissAlert();
    } else if (game.paused()) {
      if (anyDown) game.goOn();  // the press that ends a pause does nothing else
    } else if (!game.playing()) {
      if (Faces.some(down) || down(Start)) game.press('Space', ' ');
    } else if (down(Start)) {
      game.pause();
    } else {
      if (down(Up) || down(Down) || down(Left) || down(Right)) {
        var dx = (held[Right] ? 1 : 0) - (held[Left] ? 1 : 0), dy = (held[Down] ? 1 : 0) - (held[Up] ? 1 : 0);
        if (dx || dy) game.step(dx, dy);
      }
      if (way >= 0 && way !== last.way)
        game.step(Math.round(Math.cos(way * Math.PI / 4)), Math.round(Math.sin(way * Math.PI / 4)));
    }
    // Select held: the game given up once, after the hold, in play.
    var since = held[Select] ? (last.since === null ? now : last.since) : null;
    if (since !== null && since !== false && game && now - since >= game.giveUpHold) {
      game.giveUp();
      since = false;  // given up: not again until Select is let go
    }
    was[pad.index] = {held: held, way: way, since: since};
  }

  function readAll() {
    reading = false;
    var connected = pads();
    showLine(connected.length > 0);
    var now = performance.now();
    connected.forEach(function(pad) { read(pad, window.quendrax, now); });
    if (connected.length) ask();
  }

  function ask() {
    if (reading) return;
    reading = true;
    requestAnimationFrame(readAll);
  }

  window.addEventListener('gamepadconnected', ask);
  // A pad already connected (a browser may report it only once a button is pressed) is read from the
  // game's start.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(ask);
})();
