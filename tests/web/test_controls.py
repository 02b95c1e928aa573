#!/usr/bin/env python3
"""The page's own controls and its hosting, in headless Chromium: the give-up button slid off or
cancelled, every control used by the keyboard alone, taps off the field, the pad as the replay's
controls, an upright phone's notice and the field's edge; the page under the Content-Security-Policy
the build writes beside it (and the line it shows when its script is blocked), and a first visit that
downloads each file once.

Environment: QUENDRAX_PAGE (the page's folder), QUENDRAX_SIM (the native quendrax-sim); browser.py
says how Chromium is found."""
import collections
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, PageServer, chromium_main  # noqa: E402
from game import contrast, link_code, quiet_seed  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

PAGE = os.environ.get("QUENDRAX_PAGE", "build/web/page")
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings")
POLICY_FILE = "content-security-policy.txt"
PHONES = ((390, 844), (844, 390))
# The replay's controls, by the key each gives.
REPLAY_CONTROLS = {"Pause": "Space", "Step": "Period", "Slower": "Minus", "Faster": "Equal", "End": "Escape"}


class Controls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE)
        cls.seed = quiet_seed(1500)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def open(self, before_load="", url=None, phone=None):
        options = {"width": phone[0], "height": phone[1], "touch": phone} if phone else {}
        b = Browser("window.quendraxFirstClockReading = %d;\n%s" % (self.seed, before_load), **options)
        self.addCleanup(b.close)
        b.get(url or self.server.url)
        b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
        return b

    def box(self, b, selector):
        """The element's centre and size in CSS pixels: [x, y, width, height]."""
        return b.js("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                    " return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height];", selector)

    def shown(self, b, selector):
        return b.driver.find_element("css selector", selector).is_displayed()

    def line(self, b):
        return b.js("return document.getElementById('replay-line').textContent")

    def in_play(self, b):
        b.wait("play to begin", lambda: b.state()["soldiers"] > 0 and b.js("return window.quendrax.playing()"))

    def game_over(self, b):
        b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER")

    def at_title(self, b, games):
        b.wait("the title of game %d" % games,
               lambda: b.js("return window.quendrax.games()") == games and "HIGHSCORE: " in b.text(0))

    def test_give_up_shows_its_hold_and_gives_nothing_up_slid_off_or_cancelled(self):
        width, height = PHONES[0]
        b = self.open(phone=(width, height))
        field = self.box(b, "#screen")
        b.tap(field[0], field[1])
        self.in_play(b)
        x, y = self.box(b, "#give-up")[:2]
        filled = "return parseFloat(getComputedStyle(document.getElementById('give-up')).backgroundSize)"
        ways = [("slid 150 px up", lambda: (b.slide(x, y, x, y - 150), time.sleep(1.0), b.lift())),
                ("slid right off it", lambda: (b.slide(x, y, min(x + 250, width - 2), y), time.sleep(1.0), b.lift())),
                ("cancelled", lambda: (b.lift(cancel=True), time.sleep(1.0)))]
        for name, leave in ways:
            with self.subTest(way=name):
                b.touch(x, y)
                time.sleep(0.4)
                # Half way through the hold, the button is about half filled.
                self.assertTrue(20 < b.js(filled) < 80, b.js(filled))
                leave()
                self.assertEqual(b.js(filled), 0)
                self.assertTrue(b.js("return window.quendrax.playing()"))
                self.assertNotEqual(b.text(13).strip(), "GAME OVER")
        b.tap(x, y, hold=1.0)
        self.game_over(b)

    def test_taps_off_the_field_end_a_text_screen_the_field_has_an_edge_and_upright_a_notice(self):
        for width, height in PHONES:
            with self.subTest(screen="%dx%d" % (width, height)):
                b = self.open(phone=(width, height))
                edge = b.js("return getComputedStyle(document.getElementById('screen')).boxShadow")
                colour = "#%02x%02x%02x" % tuple(int(c) for c in re.match(r"rgb\((\d+), (\d+), (\d+)\)", edge).groups())
                self.assertGreaterEqual(contrast(colour, "#000000"), 3.0, edge)
                field = self.box(b, "#screen")
                cell = b.js("var g = window.quendrax.geometry(); return g.cellWidth / g.ratio")
                upright = height > width
                # Upright the cells are too small to see the soldier well, and the page says to turn.
                self.assertEqual(self.shown(b, "#turn"), upright)
                self.assertEqual(cell < 6, upright, cell)
                if upright:
                    # A tap on the black above the field ends the title.
                    top = field[1] - field[3] / 2
                    self.assertGreater(top, 20)
                    b.tap(field[0], top / 2)
                    self.in_play(b)
                else:
                    # A tap under the pad ends the game-over screen.
                    b.tap(field[0], field[1])
                    self.in_play(b)
                    give_up = self.box(b, "#give-up")
                    b.tap(give_up[0], give_up[1], hold=1.0)
                    self.game_over(b)
                    below = b.js("return [document.getElementById('controls').getBoundingClientRect().bottom,"
                                 " document.getElementById('replay-bar').getBoundingClientRect().top]")
                    self.assertGreater(below[1] - below[0], 10, below)
                    b.tap(give_up[0], (below[0] + below[1]) / 2)
                    self.at_title(b, 2)

    def test_during_a_replay_the_pad_is_the_replays_controls(self):
        with open(os.path.join(GOLDEN, "lost-seed21.quendrax")) as f:
            link = self.server.url + "#replay=" + link_code(f.read())
        for width, height in PHONES:
            with self.subTest(screen="%dx%d" % (width, height)):
                b = Browser(width=width, height=height, touch=(width, height))
                self.addCleanup(b.close)
                b.get(link)
                b.wait("the replay", lambda: "QUENDRAX replay 1x" in self.line(b))
                self.assertFalse(self.shown(b, "#pad") or self.shown(b, "#give-up") or self.shown(b, "#replay-buttons"))
                buttons = {name: self.box(b, "#replay-pad [data-code='%s']" % code) for name, code in REPLAY_CONTROLS.items()}
                for name, button in buttons.items():
                    self.assertGreaterEqual(min(button[2:]), 44, name)

                def tap(name):
                    b.tap(*buttons[name][:2])
                tap("Faster")
                b.wait("2x", lambda: "replay 2x" in self.line(b))
                tap("Slower")
                b.wait("1x", lambda: "replay 1x" in self.line(b))
                b.wait("the replay in play", lambda: b.state()["soldiers"] > 0)
                tap("Pause")
                b.wait("the replay paused", lambda: "paused" in self.line(b))
                # Each frame drains a point of the score.
                score = b.state()["score"]
                time.sleep(0.2)
                self.assertEqual(b.state()["score"], score)
                tap("Step")
                b.wait("one frame on", lambda: b.state()["score"] == score - 1)
                tap("End")
                b.wait("the offer after the replay",
                       lambda: b.loaded() and not b.js("return document.getElementById('replay-offer').hidden"))
                # After the game, the recordings' buttons are as large as the pad's.
                for selector in ("#replay-again", "#replay-save", "#replay-copy", "#replay-open"):
                    self.assertGreaterEqual(min(self.box(b, selector)[2:]), 44, selector)

    def tab_to(self, b, name, back=False, presses=12):
        """Tab (or Shift+Tab) until the control of that accessible name has the focus, which must show;
        returns the names passed on the way."""
        passed = []
        for _ in range(presses):
            b.keyboard(Keys.TAB, shift=back)
            focused = b.driver.switch_to.active_element
            label = focused.accessible_name
            if focused.get_attribute("id") != "screen":
                self.assertTrue(label, focused.get_attribute("outerHTML"))
                self.assertTrue(b.js("var e = document.activeElement, s = getComputedStyle(e);"
                                     " return e.matches(':focus-visible') && s.outlineStyle === 'solid'"
                                     " && parseFloat(s.outlineWidth) >= 2"), label)
            if label == name:
                return passed
            passed.append(label)
        raise AssertionError("no %r among %r" % (name, passed))

    def test_every_control_by_the_keyboard_alone(self):
        downloads = tempfile.mkdtemp(prefix="quendrax-downloads-")
        self.addCleanup(shutil.rmtree, downloads, True)
        # The file chooser is counted, not opened.
        b = self.open("document.addEventListener('click', function(e) { if (e.target.id === 'replay-file') {"
                      " window.chooserOpened = (window.chooserOpened || 0) + 1; e.preventDefault(); } }, true);")
        b.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        title = b.text(0)
        # At the title Tab moves the focus and ends nothing; Enter on "Open a recording" opens the chooser.
        self.tab_to(b, "Open a recording")
        b.keyboard(Keys.ENTER)
        b.wait("the file chooser", lambda: b.js("return window.chooserOpened") == 1)
        self.assertEqual((b.text(0), b.js("return window.quendrax.playing()")), (title, False))
        # Back on the field, a key ends the title as ever.
        self.tab_to(b, "QUENDRAX, played with the keypad, the arrow keys or q w e a d z x c", back=True)
        b.keyboard("x")
        self.in_play(b)
        # In play the pause button is reached too: Enter pauses, and any key goes on.
        self.tab_to(b, "Pause")
        b.keyboard(Keys.ENTER)
        b.wait("the pause", lambda: b.js("return window.quendrax.paused()"))
        b.keyboard(Keys.ENTER)
        b.wait("play to go on", lambda: not b.js("return window.quendrax.paused()"))
        b.keyboard(Keys.ESCAPE)
        self.game_over(b)
        b.keyboard("x")
        self.at_title(b, 2)
        title = b.text(0)
        # After the game: Copy link by Enter and Save as file by Space, the title staying.
        self.tab_to(b, "Copy link")
        b.keyboard(Keys.ENTER)
        b.wait("the link", lambda: b.js("return document.getElementById('replay-link').value"))
        # The link is selected in its field, which has the focus, for Ctrl+C.
        self.assertEqual(b.driver.switch_to.active_element.accessible_name, "Link to the last game")
        self.tab_to(b, "Save as file", back=True)
        b.keyboard(Keys.SPACE)
        b.wait("the saved file", lambda: [n for n in os.listdir(downloads) if n.endswith(".quendrax")])
        self.assertEqual((b.text(0), b.js("return window.quendrax.playing()")), (title, False))
        self.tab_to(b, "Watch again", back=True)
        b.keyboard(Keys.ENTER)
        b.wait("the replay", lambda: "QUENDRAX replay 1x" in self.line(b))
        # The replay's buttons, in their order: Pause, Step, Slower, Faster, End, on a longer game's.
        with open(os.path.join(GOLDEN, "lost-seed21.quendrax")) as f:
            b.get(self.server.url + "#replay=" + link_code(f.read()))
        b.wait("the replay in play", lambda: "QUENDRAX replay 1x" in self.line(b) and b.state()["soldiers"] > 0)
        self.tab_to(b, "Pause the replay", presses=3)
        b.keyboard(Keys.SPACE)
        b.wait("the replay paused", lambda: "paused" in self.line(b))
        score = b.state()["score"]
        self.assertGreater(b.state()["soldiers"], 0)
        self.tab_to(b, "Step one frame", presses=1)
        b.keyboard(Keys.ENTER)
        b.wait("one frame on", lambda: b.state()["score"] == score - 1)
        self.tab_to(b, "Faster", presses=2)
        b.keyboard(Keys.ENTER)
        b.wait("2x", lambda: "replay 2x" in self.line(b))
        self.tab_to(b, "End the replay", presses=1)
        b.keyboard(Keys.ENTER)
        b.wait("the offer after the replay",
               lambda: b.loaded() and not b.js("return document.getElementById('replay-offer').hidden"))

    def test_under_the_policy_the_build_writes_and_with_its_script_blocked(self):
        with open(os.path.join(PAGE, POLICY_FILE)) as f:
            policy = f.read().strip()
        self.assertNotIn("unsafe-inline", policy)
        self.assertNotIn("sha256", policy)
        record = ("window.violations = []; document.addEventListener('securitypolicyviolation', function(e) {"
                  " window.violations.push(e.violatedDirective + ' ' + e.blockedURI); });")
        cases = [("the build's", policy, None),
                 ("scripts blocked", "default-src 'self'; script-src 'none'", "#blocked"),
                 ("no WebAssembly", "default-src 'self'", "#failed")]
        for name, header, says in cases:
            with self.subTest(policy=name):
                server = PageServer(PAGE, policy=header)
                self.addCleanup(server.close)
                b = Browser(record)
                self.addCleanup(b.close)
                b.get(server.url)
                # Styled in every case: the style sheet is the page's own file.
                b.wait("the page's style", lambda: b.js("return getComputedStyle(document.body).backgroundColor") == "rgb(0, 0, 0)")
                if says:
                    why = b.wait("the line saying why", lambda: self.shown(b, says) and b.js(
                        "return document.querySelector(arguments[0]).textContent", says))
                    self.assertIn("Content-Security-Policy" if says == "#blocked" else "could not start", why)
                    self.assertFalse(self.shown(b, "#game"))
                    continue
                b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
                self.assertFalse(self.shown(b, "#blocked"))
                b.key("Space", " ")
                self.in_play(b)
                b.key("Escape", "Escape")
                self.game_over(b)
                b.key("Space", " ")
                b.wait("the offer after the game", lambda: not b.js("return document.getElementById('replay-offer').hidden"))
                b.js("document.getElementById('replay-copy').click()")
                b.wait("the link", lambda: b.js("return document.getElementById('replay-link').value"))
                b.wait("the service worker", lambda: b.js("return !!navigator.serviceWorker.controller"), timeout=20)
                self.assertEqual(b.js("return window.violations"), [])

    def test_a_first_visit_downloads_each_file_once(self):
        server = PageServer(PAGE)
        self.addCleanup(server.close)
        b = self.open(url=server.url)
        b.wait("the service worker", lambda: b.js("return !!navigator.serviceWorker.controller"), timeout=20)
        downloads = collections.Counter("index.html" if path == "/" else path.lstrip("/")
                                        for path, code in server.served if code == 200)
        # The policy is the host's, the WebAssembly's script is for a page opened from a file.
        files = {name for name in os.listdir(PAGE) if name != POLICY_FILE and not name.endswith("-wasm.js")}
        # Each of the page's files once, and nothing else: the service worker keeps what the page loaded.
        # (The browser may ask again after the favicon, which its cache answers with a 304 and no body.)
        self.assertEqual(downloads, collections.Counter(files))
        self.assertEqual({code for _, code in server.served} - {200, 304}, set())


if __name__ == "__main__":
    chromium_main()
