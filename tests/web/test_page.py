#!/usr/bin/env python3
"""The page in real browsers: headless Chromium and Firefox load it from localhost (and from a file),
and the test plays it as a person would, with the keypad, the arrows, the letters and Esc, by touch on
an emulated phone, paused and offline, reading what the page shows against the state of the rules and
against the native driver's run of the same seed.

    test_page.py chromium|firefox [unittest arguments]

Environment: QUENDRAX_PAGE (the page's folder), QUENDRAX_SIM (the native quendrax-sim); browser.py
says how the browsers are found."""
import os
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Firefox, PageServer, firefox_refused, sandbox_refused  # noqa: E402
from game import centred, choose_seed, contrast  # noqa: E402

PAGE = os.environ.get("QUENDRAX_PAGE", "build/web/page")

BRIGHT_BLUE, BRIGHT_RED = "#5555ff", "#ff5555"

# The steps played, each: the key's physical code, the key it types and the move it makes. The keypad
# with NumLock on and off, arrows, letters (the native driver is given the same moves as digits).
STEPS = [
    ("Numpad6", "6", (1, 0)),
    ("ArrowRight", "ArrowRight", (1, 0)),
    ("Numpad3", "PageDown", (1, 1)),
    ("ArrowUp", "ArrowUp", (0, -1)),
    ("Numpad9", "PageUp", (1, -1)),
    ("ArrowDown", "ArrowDown", (0, 1)),
    ("Numpad7", "Home", (-1, -1)),
    ("KeyD", "d", (1, 0)),
    # The letter block by place: on AZERTY the key in Q's place types a and steps up-left.
    ("KeyQ", "a", (-1, -1)),
    ("KeyC", "c", (1, 1)),
]
# The pad's buttons, each pressed once, round a loop that comes back where it began.
PAD = [("up", (0, -1)), ("up right", (1, -1)), ("right", (1, 0)), ("down right", (1, 1)),
       ("down", (0, 1)), ("down left", (-1, 1)), ("left", (-1, 0)), ("up left", (-1, -1))]


class PageTests:
    """The tests every browser runs; a browser's class gives make(before_load) and may add its own."""

    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE)
        cls.seed, cls.start = choose_seed([move for _, _, move in STEPS])

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def open(self, before_load="", url=None, **options):
        b = self.make("window.quendraxFirstClockReading = %d;\n%s" % (self.seed, before_load), **options)
        self.addCleanup(b.close)
        b.get(url or self.server.url)
        b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
        return b

    def assert_title(self, b, high_score):
        self.assertTrue(centred(b.text(0), "HIGHSCORE: %d" % high_score), b.text(0))
        self.assertEqual(b.text(10)[30:38], "QUENDRAX")
        self.assertTrue(centred(b.text(13), "Use Numberpad to navigate minefield"))
        # Red bold shows bright red, on the canvas itself.
        column = 40 - (len("HIGHSCORE: %d" % high_score) >> 1)
        self.assertEqual(b.cell(column, 0), {"picture": ord("H"), "fg": 4, "bg": 0, "bold": 1})
        self.assertGreater(b.cell_pixels(column, 0).get(BRIGHT_RED, 0), 0)

    def begin_play(self, b):
        """Any key ends the title: one the game has no use for does too."""
        b.key("F2", "F2")
        return b.wait("play to begin", lambda: b.state() if b.state()["soldiers"] > 0 else None)

    def assert_player_shown(self, b, x, y):
        """The player's blue face where the state puts it, in the page's cells and on the canvas, where
        it stands out from the black field by 3 : 1 at least (the terminal's dark blue is 1.58 : 1)."""
        b.wait("the face at (%d, %d)" % (x, y),
               lambda: b.cell(x, y) == {"picture": 0x263B, "fg": 1, "bg": 0, "bold": 0})
        pixels = b.cell_pixels(x, y)
        face = max((colour for colour in pixels if colour != "#000000"), key=pixels.get)
        self.assertGreater(pixels[face], sum(pixels.values()) // 10, pixels)
        self.assertGreaterEqual(contrast(face, "#000000"), 3.0, face)
        self.assertTrue(int(face[1:3], 16) == int(face[3:5], 16) < int(face[5:7], 16), "%s is no blue" % face)

    def step_and_check(self, b, press, move, name):
        before = b.state()
        x, y = before["playerX"] + move[0], before["playerY"] + move[1]
        press()
        state = b.wait("the step of %s to (%d, %d)" % (name, x, y),
                       lambda: b.state() if (b.state()["playerX"], b.state()["playerY"]) != (before["playerX"], before["playerY"]) else None)
        self.assertEqual((state["playerX"], state["playerY"]), (x, y), name)
        self.assert_player_shown(b, x, y)

    def end_game(self, b, stored=None):
        b.key("Escape", "Escape")
        b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER")
        if stored is not None:
            # Stored as the screen is drawn, before its key: a reload now would keep it.
            self.assertEqual(b.js("return localStorage.getItem('quendrax/save.dat')"),
                             stored.to_bytes(4, "little", signed=True).hex())
        b.key("Space", " ")

    def test_a_game_played_and_the_next_one_begun_in_place(self):
        b = self.open()
        self.assert_title(b, 0)
        # Without a touch screen there is no pad; the keys are named under the field.
        self.assertFalse(b.js("return window.quendrax.touch() || getComputedStyle(document.getElementById('controls')).display !== 'none'"))
        self.assertIn("Esc", b.js("return document.getElementById('keys').textContent"))
        b.js("window.keyLog = []; window.sameDocument = true; document.addEventListener('keydown', function(e) {"
             " window.keyLog.push([e.code, e.defaultPrevented]); });")
        state = self.begin_play(b)
        _, x, y = self.start["soldiers"][0]
        self.assertEqual((state["level"], state["playerX"], state["playerY"]), (1, x, y))
        self.assert_player_shown(b, x, y)
        # The goal line: a full bright-blue block on every row of the right-hand column that nothing
        # else stands on, filling its cell to the edges.
        goal_rows = [row for row in range(25) if b.cell(79, row) == {"picture": 0x2588, "fg": 1, "bg": 0, "bold": 1}]
        self.assertGreater(len(goal_rows), 20)
        for row in goal_rows[:3] + goal_rows[-3:]:
            pixels = b.cell_pixels(79, row)
            self.assertEqual(list(pixels), [BRIGHT_BLUE], (row, pixels))

        for code, key, move in STEPS:
            self.step_and_check(b, lambda: b.key(code, key), move, "%s / %s" % (code, key))
        # Keys the game uses never act on the page.
        log = b.js("return window.keyLog")
        self.assertEqual([code for code, _ in log], ["F2"] + [s[0] for s in STEPS])
        self.assertEqual([prevented for _, prevented in log], [False] + [True] * len(STEPS))

        score_before = b.state()["score"]
        floor = self.start["floor"]
        self.end_game(b, stored=floor)
        self.assertLess(floor, score_before)
        # The next game begins at the title in the same document, which shows the score kept.
        b.wait("the title after the game", lambda: centred(b.text(0), "HIGHSCORE: %d" % floor))
        self.assertEqual(b.js("return [window.sameDocument, window.quendrax.games()]"), [True, 2])
        self.assertEqual(b.js("return localStorage.getItem('quendrax/save.dat')"),
                         floor.to_bytes(4, "little", signed=True).hex())
        state = self.begin_play(b)
        self.assertEqual((state["level"], state["score"] > floor), (1, True))
        b.refresh()
        b.wait("the title after a reload", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
        self.assert_title(b, floor)

    def test_pause_by_key_by_button_and_on_leaving_the_window(self):
        b = self.open()
        self.begin_play(b)
        ways = [("P", lambda: b.key("KeyP", "p"), lambda: b.key("Numpad5", "5")),
                ("the button", lambda: b.js("document.getElementById('pause').click()"),
                 lambda: b.js("document.getElementById('pause').click()")),
                ("a blur", lambda: b.js("window.dispatchEvent(new Event('blur'))"), lambda: b.key("Space", " "))]
        for name, pause, go_on in ways:
            with self.subTest(way=name):
                holds = b.js("return window.quendrax.holds()")
                pause()
                b.wait("the pause", lambda: b.js("return window.quendrax.paused()"))
                # The frame under way when the pause came runs on to the next frame's hold.
                b.wait("the hold", lambda: b.js("return window.quendrax.holds()") > holds)
                self.assertTrue(b.js("return !document.getElementById('paused').hidden"))
                held = b.js("return [window.quendrax.shows(), window.quendrax.state()]")
                time.sleep(0.4)
                # No frame runs while paused: not one more screen, the rules where they were.
                self.assertEqual(b.js("return [window.quendrax.shows(), window.quendrax.state()]"), held)
                go_on()
                b.wait("play to go on", lambda: b.shows() > held[0] + 20)
                frames, state = b.js("return [window.quendrax.shows(), window.quendrax.state()]")
                # From the same frame: the score has drained one point a frame shown since (and one
                # for the held frame, read before or after its drain), and the key that went on has
                # not stepped.
                self.assertFalse(b.js("return window.quendrax.paused()"))
                self.assertIn(held[1]["score"] - state["score"], (frames - held[0], frames - held[0] + 1))
                self.assertEqual((state["playerX"], state["playerY"]), (held[1]["playerX"], held[1]["playerY"]))

    def test_offline_after_the_first_visit(self):
        server = PageServer(PAGE)
        self.addCleanup(server.close)
        b = self.open(url=server.url)
        b.wait("the service worker", lambda: b.js("return !!navigator.serviceWorker.controller"), timeout=20)
        b.js("window.sameDocument = true;")
        loaded = b.js("return performance.getEntriesByType('resource').length")
        server.close()
        # A game ended with the server gone: the title comes back, and nothing was asked of the network.
        self.begin_play(b)
        self.end_game(b)
        b.wait("the title after the game", lambda: b.js("return window.quendrax.games()") == 2 and "HIGHSCORE: " in b.text(0))
        self.assertEqual(b.js("return [window.sameDocument, performance.getEntriesByType('resource').length]"),
                         [True, loaded])
        # Loaded again without a server, the page plays.
        b.refresh()
        b.wait("the title offline", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
        self.begin_play(b)

    def test_opened_from_a_file(self):
        b = self.open(url="file://" + urllib.parse.quote(os.path.abspath(os.path.join(PAGE, "index.html"))))
        self.assert_title(b, 0)
        self.begin_play(b)

    def test_the_link_of_a_game_played_from_a_file_opens_its_replay(self):
        # A file's origin reads "null" in Firefox: the link is the page's own address and the fragment.
        page = "file://" + urllib.parse.quote(os.path.abspath(os.path.join(PAGE, "index.html")))
        b = self.open(url=page)
        self.begin_play(b)
        self.end_game(b)
        b.wait("the offer after the game", lambda: b.loaded() and
               not b.js("return document.getElementById('replay-offer').hidden"))
        b.js("document.getElementById('replay-copy').click()")
        link = b.wait("the link", lambda: b.js("return document.getElementById('replay-link').value"))
        self.assertTrue(link.startswith(page + "#replay="), link)
        b.get(link)
        b.wait("the replay", lambda: "QUENDRAX replay" in b.js("return document.getElementById('replay-line').textContent"))


class ChromiumPageTest(PageTests, unittest.TestCase):
    def make(self, before_load, **options):
        return Browser(before_load, **options)

    def test_hidden_behind_another_tab_the_game_holds(self):
        b = self.open()
        self.begin_play(b)
        page = b.driver.current_window_handle
        shown = b.shows()
        b.driver.switch_to.new_window("tab")
        time.sleep(1.0)
        b.driver.switch_to.window(page)
        self.assertLess(b.shows() - shown, 30, "frames shown while hidden for a second")
        self.assertTrue(b.js("return window.quendrax.paused()"))
        held = b.shows()
        time.sleep(0.3)
        self.assertEqual(b.shows(), held, "paused until a key")
        b.key("Space", " ")
        b.wait("play to go on", lambda: b.shows() > held + 20, timeout=3)

    def test_a_stored_high_score_loads_as_its_file_would(self):
        # Two bytes 0x10 0x27 load as 10000; four bytes of 0xFF as -1.
        for stored, shown in (("1027", 10000), ("ffffffff", -1), ("0100000099", 1)):
            with self.subTest(stored=stored):
                b = self.open("localStorage.setItem('quendrax/save.dat', '%s');" % stored)
                self.assert_title(b, shown)

    def test_a_store_that_fails_raises_the_alert_and_the_game_goes_on(self):
        cases = [
            ("full", "Storage.prototype.setItem = function() {"
                     " throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };",
             "could not write save.dat: No space left on device"),
            ("unavailable", "Object.defineProperty(window, 'localStorage', {configurable: true,"
                            " get: function() { throw new DOMException('denied', 'SecurityError'); }});",
             "could not create save.dat: Permission denied"),
        ]
        for name, script, detail in cases:
            with self.subTest(storage=name):
                b = self.open(script)
                self.assert_title(b, 0)
                self.begin_play(b)
                # The score is stored as the game-over screen is drawn, before its key: the alert
                # stands over that screen.
                b.key("Escape", "Escape")
                alert = b.wait("the alert", lambda: b.js("return window.quendrax.alert()"))
                self.assertEqual(alert, {"caption": "shit feast", "text": "fuck", "detail": detail})
                # The screen under it is painted at the next display frame.
                b.wait("the game-over screen under the alert", lambda: b.text(13).strip() == "GAME OVER")
                self.assertTrue(b.driver.find_element("id", "alert").is_displayed())
                # Keys other than the dismissing ones leave it standing; Enter dismisses it.
                b.key("Numpad6", "6")
                time.sleep(0.2)
                self.assertIsNotNone(b.js("return window.quendrax.alert()"))
                b.key("Enter", "Enter")
                b.wait("the alert to go", lambda: b.js("return window.quendrax.alert()") is None)
                self.assertEqual(b.text(13).strip(), "GAME OVER")
                b.key("Space", " ")
                b.wait("the title after the game", lambda: b.js("return window.quendrax.games()") == 2
                       and "HIGHSCORE: " in b.text(0))
                self.assert_title(b, 0)

    def test_a_browser_that_cannot_inflate_the_game_says_so(self):
        b = self.make("delete window.DecompressionStream;")
        self.addCleanup(b.close)
        b.get(self.server.url)
        why = b.wait("the line saying why", lambda: b.js(
            "var f = document.getElementById('failed'); return !f.hidden && f.textContent"))
        self.assertIn("could not start", why)
        self.assertIn("DecompressionStream", why)

    def centre_of(self, b, selector):
        return b.js("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                    " return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height];", selector)

    def assert_still(self, b):
        """The page has neither scrolled nor zoomed."""
        self.assertEqual(b.js("return [window.scrollX, window.scrollY, window.visualViewport.scale,"
                              " document.documentElement.scrollHeight <= window.innerHeight]"), [0, 0, 1, True])

    def test_played_by_touch_on_a_phone(self):
        seed, start = choose_seed([move for _, move in PAD])
        for width, height in ((390, 844), (844, 390)):
            with self.subTest(screen="%dx%d" % (width, height)):
                b = self.make("window.quendraxFirstClockReading = %d;" % seed, width=width, height=height,
                              touch=(width, height))
                self.addCleanup(b.close)
                b.get(self.server.url)
                b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
                self.assertTrue(b.js("return window.quendrax.touch()"))
                field = self.centre_of(b, "#screen")
                pad = self.centre_of(b, "#pad")
                # Upright the pad is under the field, which fills the width; in landscape beside it.
                if height > width:
                    self.assertGreater(pad[1], field[1] + field[3] / 2)
                    self.assertGreater(field[2], 0.9 * width)
                else:
                    self.assertGreater(pad[0], field[0] + field[2] / 2)
                for name, _ in PAD:
                    button = self.centre_of(b, "#pad [aria-label='%s']" % name)
                    self.assertGreaterEqual(min(button[2:]), 44, name)
                # A tap on the field ends the title.
                b.tap(field[0], field[1])
                b.wait("play to begin", lambda: b.state()["soldiers"] > 0)
                _, x, y = start["soldiers"][0]
                self.assertEqual((b.state()["playerX"], b.state()["playerY"]), (x, y))
                for name, move in PAD:
                    button = self.centre_of(b, "#pad [aria-label='%s']" % name)
                    self.step_and_check(b, lambda: b.tap(button[0], button[1]), move, name)
                # Stray taps, on the field and a short one on the give-up button, do not end the game.
                give_up = self.centre_of(b, "[aria-label='give up']")
                b.tap(field[0], field[1])
                b.tap(give_up[0], give_up[1])
                time.sleep(1.2)
                self.assertGreater(b.state()["soldiers"], 0)
                self.assertNotEqual(b.text(13).strip(), "GAME OVER")
                self.assert_still(b)
                # Held, it does.
                b.tap(give_up[0], give_up[1], hold=1.0)
                b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER")
                self.assert_still(b)


class FirefoxPageTest(PageTests, unittest.TestCase):
    def make(self, before_load, **options):
        return Firefox(before_load, **options)


BROWSERS = {"chromium": (ChromiumPageTest, sandbox_refused), "firefox": (FirefoxPageTest, firefox_refused)}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in BROWSERS:
        sys.exit("usage: test_page.py chromium|firefox [unittest arguments]")
    case, refused = BROWSERS[sys.argv[1]]
    why = refused()
    if why:
        print("browser test skipped: " + why)
        sys.exit(0)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
    names = sys.argv[2:]
    if names:
        suite = unittest.TestSuite(t for t in suite if any(n in t.id() for n in names))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
