// The page's keys and touches: the key events handed to the game, the page's own controls by the
// keyboard, taps on the page, and on a touch screen the pad and the give-up button. Linked into the
// page with --js-library; web/quendrax_page.js starts it.

mergeInto(LibraryManager.library, {
  $QuendraxKeys__deps: ['$QuendraxPage', '$QuendraxCanvas', '$QuendraxClock'],
  $QuendraxKeys: {
    // The pad's buttons: the key each sends, as the keypad sends it, and the name it is known by.
    steps: [['up left', 'Numpad7', '7'], ['up', 'Numpad8', '8'], ['up right', 'Numpad9', '9'],
            ['left', 'Numpad4', '4'], null, ['right', 'Numpad6', '6'],
            ['down left', 'Numpad1', '1'], ['down', 'Numpad2', '2'], ['down right', 'Numpad3', '3']],
    giveUpHold: 800,    // milliseconds the give-up button is held before the game is given up
    giveUpTimer: null,  // runs while the give-up button is held
    giveUpPointer: null,  // the pointer that holds it

    setUp: function() {
      var page = QuendraxPage, canvas = QuendraxCanvas, keys = QuendraxKeys;
      page.touch = !!(navigator.maxTouchPoints > 0 || ('ontouchstart' in window) ||
                      (window.matchMedia && window.matchMedia('(pointer: coarse)').matches));
      keys.buildPad();
      window.addEventListener('keydown', keys.onKey, true);
      // A touch shows the pad (a laptop's touch screen reports none beforehand); a tap anywhere but on
      // the page's controls ends a text screen, and goes on from a pause. Taps in play do nothing else.
      document.addEventListener('pointerdown', function(e) {
        if (e.pointerType === 'touch' && !page.touch) {
          page.touch = true;
          canvas.layout();
          canvas.redraw();
        }
        if (!page.element('alert').hidden) return;
        // Controls act for themselves, paused or not: the pause button's click must not find play
        // gone on already, nor a step button's press step at once.
        if (e.target.closest && e.target.closest('button, input, a, .own-keys')) return;
        e.preventDefault();
        canvas.screen.focus();
        if (page.paused) page.goOn();
        else if (!page.playing) keys.sendKey('Space', ' ');
      }, true);
      document.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    },

    // The pad: eight steps round the pause, and the give-up button, which acts only when held.
    buildPad: function() {
      var page = QuendraxPage, keys = QuendraxKeys;
      var pad = page.element('pad');
      keys.steps.forEach(function(step) {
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
            else keys.sendKey(step[1], step[2]);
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
      giveUp.style.transitionDuration = keys.giveUpHold + 'ms';
      var release = function() {
        if (keys.giveUpTimer !== null) clearTimeout(keys.giveUpTimer);
        keys.giveUpTimer = null;
        keys.giveUpPointer = null;
        giveUp.classList.remove('holding');
      };
      giveUp.addEventListener('pointerdown', function(e) {
        e.preventDefault();
        if (page.paused) page.goOn();
        release();
        if (giveUp.hasPointerCapture(e.pointerId)) giveUp.releasePointerCapture(e.pointerId);
        keys.giveUpPointer = e.pointerId;
        giveUp.classList.add('holding');
        keys.giveUpTimer = setTimeout(function() {
          release();
          if (page.playing) keys.sendKey('Escape', 'Escape');
        }, keys.giveUpHold);
      });
      document.addEventListener('pointermove', function(e) {
        if (e.pointerId !== keys.giveUpPointer) return;
        var r = giveUp.getBoundingClientRect();
        if (e.clientX < r.left || e.clientX >= r.right || e.clientY < r.top || e.clientY >= r.bottom) release();
      }, true);
      ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(kind) { giveUp.addEventListener(kind, release); });
      // Enter or Space on the focused button: as Esc gives up, which is the keyboard's way.
      giveUp.addEventListener('click', function(e) {
        if (e.detail === 0 && page.playing) keys.sendKey('Escape', 'Escape');
      });
    },

    onKey: function(e) {
      var page = QuendraxPage, keys = QuendraxKeys, screen = QuendraxCanvas.screen;
      if (!page.element('alert').hidden) {
        // The alert is modal: it takes every key, and Enter, Space and Esc dismiss it.
        if (e.ctrlKey || e.altKey || e.metaKey) return;
        e.preventDefault();
        if (e.key === 'Enter' || e.key === ' ' || e.key === 'Escape') page.dismissAlert();
        return;
      }
      // The page's own controls: Tab moves the focus through them (it is no key of the game's on the
      // page), and Enter or Space press the one that has it, in play or not. A part of the page that
      // takes keys of its own (a text field, the hall's view: class own-keys) has them all. Every other
      // key is the game's, wherever the focus.
      var focused = document.activeElement;
      if (focused && focused.closest && focused.closest('.own-keys')) return;
      var onControl = focused && focused !== screen && focused !== document.body && focused.closest &&
                      !!focused.closest('button, input, a');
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
      if (keys.sendKey(e.code || '', e.key || '', modifiers) & 2) e.preventDefault();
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
      if (taken & 1) QuendraxClock.cutNap();  // a nap the key may end: the frame that reads it is due
      return taken;
    }
  }
});
