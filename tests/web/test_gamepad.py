#!/usr/bin/env python3
"""A gamepad in the page, in headless Chromium, stubbed through navigator.getGamepads (a pad of the
standard mapping whose buttons and axes the test sets): the d-pad and the left stick step in eight
directions, one step a press however long it is held; A ends a text screen; Start pauses and a press
goes on without stepping; Select held gives up, let go early it does not; the line naming the pad's
controls shown while it is connected.

Environment: QUENDRAX_PAGE (the page's folder), QUENDRAX_SIM (the native quendrax-sim); browser.py
says how Chromium is found."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, PageServer, chromium_main  # noqa: E402
from game import choose_seed  # noqa: E402

PAGE = os.environ.get("QUENDRAX_PAGE", "build/web/page")
A, Y, SELECT, START, UP, DOWN, LEFT, RIGHT = 0, 3, 8, 9, 12, 13, 14, 15
STUB = """
window.testPad = {index: 0, id: 'test pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({length: 17}, function() { return {pressed: false, value: 0}; })};
Object.defineProperty(Navigator.prototype, 'getGamepads', {configurable: true,
                      value: function() { return [window.testPad, null, null, null]; }});
"""
# Each step: what is held (d-pad buttons, or the stick's x and y) and the move it makes.
STEPS = [({"buttons": [UP]}, (0, -1)), ({"buttons": [UP, RIGHT]}, (1, -1)), ({"buttons": [RIGHT]}, (1, 0)),
         ({"stick": (0.7, 0.7)}, (1, 1)), ({"buttons": [DOWN]}, (0, 1)), ({"stick": (-0.72, 0.69)}, (-1, 1)),
         ({"stick": (-1.0, 0.05)}, (-1, 0)), ({"buttons": [UP, LEFT]}, (-1, -1))]
HELD = 0.3  # seconds each is held: some thirty display frames


class Gamepad(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE)
        cls.seed, cls.start = choose_seed([move for _, move in STEPS])

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def open(self):
        b = Browser("window.quendraxFirstClockReading = %d;\n%s" % (self.seed, STUB))
        self.addCleanup(b.close)
        b.get(self.server.url)
        b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
        return b

    def pad(self, b, buttons=(), stick=(0, 0)):
        """The pad as held from now: these buttons pressed, the others not, the left stick at stick."""
        b.js("var held = arguments[0], p = window.testPad;"
             " p.buttons.forEach(function(b, i) { b.pressed = held.indexOf(i) >= 0; b.value = b.pressed ? 1 : 0; });"
             " p.axes[0] = arguments[1]; p.axes[1] = arguments[2];", list(buttons), stick[0], stick[1])

    def press(self, b, held=HELD, **what):
        self.pad(b, **what)
        time.sleep(held)
        self.pad(b)
        time.sleep(0.1)

    def position(self, b):
        s = b.state()
        return s["playerX"], s["playerY"]

    def in_play(self, b):
        b.wait("play to begin", lambda: b.state()["soldiers"] > 0 and b.js("return window.quendrax.playing()"))

    def test_the_pad_steps_in_eight_directions_one_step_a_press(self):
        b = self.open()
        line = b.wait("the pad's line", lambda: b.js(
            "var l = document.getElementById('gamepad-line'); return l && !l.hidden && l.textContent"))
        self.assertIn("Start pauses", line)
        self.press(b, buttons=[A])
        self.in_play(b)
        _, x, y = self.start["soldiers"][0]
        self.assertEqual(self.position(b), (x, y))
        for held, move in STEPS:
            with self.subTest(held=held, move=move):
                x, y = x + move[0], y + move[1]
                self.press(b, **held)
                # Held some thirty frames: one step, no more.
                self.assertEqual(self.position(b), (x, y))
        # Let go, the pad's line goes with it.
        b.js("window.testPad.connected = false")
        b.wait("the line hidden", lambda: b.js("return document.getElementById('gamepad-line').hidden"))

    def test_start_pauses_a_ends_a_text_screen_and_select_held_gives_up(self):
        b = self.open()
        self.press(b, buttons=[Y])  # any face button ends the title
        self.in_play(b)
        self.press(b, buttons=[START])
        self.assertTrue(b.js("return window.quendrax.paused()"))
        self.assertFalse(b.js("return document.getElementById('paused').hidden"))
        before = self.position(b)
        self.press(b, buttons=[RIGHT])  # goes on, and does not step
        self.assertFalse(b.js("return window.quendrax.paused()"))
        self.assertEqual(self.position(b), before)
        self.press(b, held=0.4, buttons=[SELECT])  # let go before the hold: nothing
        self.assertTrue(b.js("return window.quendrax.playing()"))
        self.assertNotEqual(b.text(13).strip(), "GAME OVER")
        self.press(b, held=1.2, buttons=[SELECT])
        b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER")
        self.press(b, buttons=[A])
        b.wait("the next title", lambda: b.js("return window.quendrax.games()") == 2 and "HIGHSCORE: " in b.text(0))


if __name__ == "__main__":
    chromium_main()
