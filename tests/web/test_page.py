#!/usr/bin/env python3
"""The page in a real browser: headless Chromium loads it from localhost, and the test plays it as a
person would, with the keypad, the arrows and Esc, reading what the page shows against the state of
the rules and against the native driver's run of the same seed.

Environment: QUENDRAX_PAGE (the page's folder), QUENDRAX_SIM (the native quendrax-sim); browser.py
says how Chromium is found."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, PageServer, sandbox_refused  # noqa: E402

PAGE = os.environ.get("QUENDRAX_PAGE", "build/web/page")
SIM = os.environ.get("QUENDRAX_SIM", "build/quendrax-sim")

BLUE, BRIGHT_BLUE, BRIGHT_RED = "#0000aa", "#5555ff", "#ff5555"

# The steps played, each: the key's physical code, the key it types, the move it makes, and the same
# step as a character for the native driver. The keypad with NumLock on and off, arrows, a letter.
STEPS = [
    ("Numpad6", "6", (1, 0), "6"),
    ("ArrowRight", "ArrowRight", (1, 0), "6"),
    ("Numpad3", "PageDown", (1, 1), "3"),
    ("ArrowUp", "ArrowUp", (0, -1), "8"),
    ("Numpad9", "PageUp", (1, -1), "9"),
    ("ArrowDown", "ArrowDown", (0, 1), "2"),
    ("Numpad7", "Home", (-1, -1), "7"),
    ("KeyD", "d", (1, 0), "d"),
]
FRAMES_BETWEEN_STEPS = 40


def sim(*args):
    return subprocess.run([SIM] + [str(a) for a in args], stdout=subprocess.PIPE, check=True,
                          universal_newlines=True).stdout


def parse_state(text):
    state = {"soldiers": [], "mines": set()}
    for line in text.splitlines():
        words = line.split()
        if words[0] == "soldier":
            state["soldiers"].append((words[1], int(words[2]), int(words[3])))
        elif words[0] == "cell" and words[3] == "1":
            state["mines"].add((int(words[1]), int(words[2])))
        elif len(words) == 2 and words[1].lstrip("-").isdigit():
            state[words[0]] = int(words[1])
        elif words[0] == "outcome":
            state["outcome"] = words[1]
    return state


def path_from(start):
    x, y = start
    cells = []
    for _, _, (dx, dy), _ in STEPS:
        x, y = x + dx, y + dy
        cells.append((x, y))
    return cells


def choose_seed():
    """A seed whose first level lets the steps be played in peace: the player's path holds no mine and
    keeps well away from every other soldier, and the native driver, given the same steps between idle
    frames, ends with the player alive at the path's end."""
    for seed in range(1, 2000):
        start = parse_state(sim("--seed", seed, "--frames", 0))
        kind, x, y = start["soldiers"][0]
        cells = path_from((x, y))
        if any(not (0 <= cx < 79 and 0 <= cy < 25) or (cx, cy) in start["mines"] for cx, cy in cells):
            continue
        if any(max(abs(sx - cx), abs(sy - cy)) < 12 for _, sx, sy in start["soldiers"][1:] for cx, cy in cells):
            continue
        keys = "".join("_" * FRAMES_BETWEEN_STEPS + step for _, _, _, step in STEPS) + "_" * 400
        end = parse_state(sim("--seed", seed, "--frames", len(keys), "--keys", keys))
        if end["outcome"] == "playing" and end["countdown"] == 0 and end["soldiers"][0][:1] == ("Player",) \
                and end["soldiers"][0][1:] == cells[-1]:
            return seed, start
    raise AssertionError("no seed fits the planned steps")


def centred(row_text, text):
    column = 40 - (len(text) >> 1)
    return row_text == " " * column + text + " " * (80 - column - len(text))


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE)
        cls.seed, cls.start = choose_seed()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def open(self, before_load=""):
        b = Browser("window.quendraxFirstClockReading = %d;\n%s" % (self.seed, before_load))
        self.addCleanup(b.close)
        b.driver.get(self.server.url)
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
        """The player's blue face where the state puts it, in the page's cells and on the canvas."""
        b.wait("the face at (%d, %d)" % (x, y),
               lambda: b.cell(x, y) == {"picture": 0x263B, "fg": 1, "bg": 0, "bold": 0})
        pixels = b.cell_pixels(x, y)
        self.assertGreater(pixels.get(BLUE, 0), sum(pixels.values()) // 10, pixels)

    def test_a_game_played_and_its_high_score_kept(self):
        b = self.open()
        self.assert_title(b, 0)
        b.js("window.keyLog = []; document.addEventListener('keydown', function(e) {"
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

        for code, key, (dx, dy), _ in STEPS:
            before = b.state()
            b.key(code, key)
            x, y = x + dx, y + dy
            state = b.wait("the step of %s (%s) to (%d, %d)" % (code, key, x, y),
                           lambda: b.state() if (b.state()["playerX"], b.state()["playerY"]) != (before["playerX"], before["playerY"]) else None)
            self.assertEqual((state["playerX"], state["playerY"]), (x, y), "%s / %s" % (code, key))
            self.assert_player_shown(b, x, y)
        # Keys the game uses never act on the page.
        log = b.js("return window.keyLog")
        self.assertEqual([code for code, _ in log], ["F2"] + [s[0] for s in STEPS])
        self.assertEqual([prevented for _, prevented in log], [False] + [True] * len(STEPS))

        # Hidden behind another tab, the page holds the game still; shown again, it goes on.
        page = b.driver.current_window_handle
        shown = b.shows()
        b.driver.switch_to.new_window("tab")
        time.sleep(1.0)
        b.driver.switch_to.window(page)
        held = b.shows() - shown
        self.assertLess(held, 30, "frames shown while hidden for a second")
        self.assertGreaterEqual(b.js("return window.quendrax.holds()"), 1)
        going_on = b.shows()
        b.wait("play to go on", lambda: b.shows() > going_on + 20, timeout=3)

        score_before = b.state()["score"]
        b.key("Escape", "Escape")
        b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER")
        floor = self.start["floor"]
        # Stored as the screen is drawn: a reload now would keep it.
        self.assertEqual(b.js("return localStorage.getItem('quendrax/save.dat')"),
                         floor.to_bytes(4, "little", signed=True).hex())
        self.assertLess(floor, score_before)
        self.assertTrue(centred(b.text(14), "SCORE: %d" % floor), b.text(14))
        # A key ends the game; the page starts it again at the title, which shows the score kept.
        b.key("Space", " ")
        b.wait("the title after the game", lambda: b.loaded() and centred(b.text(0), "HIGHSCORE: %d" % floor))
        self.assertEqual(b.js("return localStorage.getItem('quendrax/save.dat')"),
                         floor.to_bytes(4, "little", signed=True).hex())
        b.driver.refresh()
        b.wait("the title after a reload", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
        self.assert_title(b, floor)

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
                self.assertEqual(b.text(13).strip(), "GAME OVER")
                self.assertTrue(b.driver.find_element("id", "alert").is_displayed())
                # Keys other than the dismissing ones leave it standing; Enter dismisses it.
                b.key("Numpad6", "6")
                time.sleep(0.2)
                self.assertIsNotNone(b.js("return window.quendrax.alert()"))
                b.key("Enter", "Enter")
                b.wait("the alert to go", lambda: b.js("return window.quendrax.alert()") is None)
                self.assertEqual(b.text(13).strip(), "GAME OVER")
                b.key("Space", " ")
                b.wait("the title after the game", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
                self.assert_title(b, 0)


if __name__ == "__main__":
    why = sandbox_refused()
    if why:
        print("browser test skipped: " + why)
        sys.exit(0)
    unittest.main(verbosity=2)
