#!/usr/bin/env python3
"""Recordings in the page, in headless Chromium: a link made from a terminal recording opens straight
into its replay and ends on the state the native driver reaches; a game played on the page, saved as a
file, replays in the driver to the same end, and its link and the file picker play it again; a bad link
gets a message and a normal game.

Environment: QUENDRAX_PAGE (the page's folder), QUENDRAX_SIM (the native quendrax-sim); browser.py
says how Chromium is found."""
import base64
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, PageServer, chromium_main  # noqa: E402
from game import link_code  # noqa: E402

PAGE = os.environ.get("QUENDRAX_PAGE", "build/web/page")
SIM = os.environ.get("QUENDRAX_SIM", "build/quendrax-sim")
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings")


def driver_state(path):
    p = subprocess.run([SIM, "--replay", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return p, dict(line.split(" ", 1) for line in p.stdout.splitlines()[:8])


class ReplayPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def browser(self, before_load=""):
        b = Browser(before_load)
        self.addCleanup(b.close)
        return b

    def watch_to_the_end(self, b):
        b.wait("the replay", lambda: "QUENDRAX replay" in b.js("return document.getElementById('replay-line').textContent"))
        for _ in range(4):
            b.key("Equal", "+")
        b.wait("the replay at 16x", lambda: "16x" in b.js("return document.getElementById('replay-line').textContent"))
        b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER" or
               b.text(10).strip() == "YOU ARE A WINNER!!!", timeout=60)
        return b.state()

    def test_a_link_from_a_terminal_recording_ends_on_the_drivers_state(self):
        path = os.path.join(GOLDEN, "lost-seed21.quendrax")
        with open(path) as f:
            text = f.read()
        p, want = driver_state(path)
        self.assertEqual(p.returncode, 0)
        b = self.browser()
        b.driver.get(self.server.url + "#replay=" + link_code(text))
        state = self.watch_to_the_end(b)
        self.assertEqual((state["level"], state["score"]), (int(want["level"]), int(want["score"])))
        self.assertEqual(b.text(14).strip(), "SCORE: %s" % want["score"])
        self.assertEqual(b.js("return location.hash"), "", "the fragment is taken off the address")
        # The buttons are the keys: End stops at the last screen; a key then starts the page again.
        self.assertIn("the end", b.js("return document.getElementById('replay-line').textContent"))
        self.assertEqual(b.js("return localStorage.getItem('quendrax/save.dat')"), None, "no score stored")

    def test_a_game_played_on_the_page_is_saved_linked_and_opened_again(self):
        downloads = tempfile.mkdtemp(prefix="quendrax-downloads-")
        self.addCleanup(lambda: [os.remove(os.path.join(downloads, n)) for n in os.listdir(downloads)] and None)
        b = self.browser("window.quendraxFirstClockReading = 4242;")
        b.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        b.driver.get(self.server.url)
        b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
        b.key("Space", " ")
        b.wait("play to begin", lambda: b.state()["soldiers"] > 0)
        for code, key in (("Numpad6", "6"), ("ArrowRight", "ArrowRight"), ("KeyD", "d")):
            time.sleep(0.15)
            b.key(code, key)
        time.sleep(0.3)
        b.key("Escape", "Escape")
        b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER")
        score = b.text(14).strip()
        b.key("Space", " ")
        b.wait("the offer after the game", lambda: b.loaded() and
               not b.js("return document.getElementById('replay-offer').hidden"))

        b.js("document.getElementById('replay-save').click()")
        saved = b.wait("the saved file", lambda: [n for n in os.listdir(downloads) if n.endswith(".quendrax")])
        path = os.path.join(downloads, saved[0])
        self.assertEqual(saved[0], "quendrax-4242.quendrax")
        p, state = driver_state(path)
        self.assertEqual((p.returncode, p.stderr), (0, ""))
        self.assertEqual("SCORE: " + state["score"], score)
        self.assertEqual(state["outcome"], "lost")

        b.js("document.getElementById('replay-copy').click()")
        link = b.wait("the link", lambda: b.js("return document.getElementById('replay-link').value"))
        self.assertLess(len(link), 2000)
        b.driver.get(link)
        watched = self.watch_to_the_end(b)
        self.assertEqual("SCORE: %d" % watched["score"], score)

        # The file picker plays the saved file.
        b.driver.get(self.server.url)
        b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
        picker = b.driver.find_element("id", "replay-file")
        b.js("arguments[0].hidden = false", picker)
        picker.send_keys(path)
        watched = self.watch_to_the_end(b)
        self.assertEqual("SCORE: %d" % watched["score"], score)

    def test_a_bad_link_or_file_gets_a_message_and_a_normal_game(self):
        cases = [("not base64url", "#replay=%%%", "holds no recording"),
                 ("not deflate", "#replay=" + base64.urlsafe_b64encode(b"plain text").decode().rstrip("="),
                  "holds no recording"),
                 ("no recording", "#replay=" + link_code("quendrax-recording 1\nseed 1\nkeys 6\n"),
                  "cannot be watched: recording line 4: cut short: no end line"),
                 ("a zero byte after a whole recording",
                  "#replay=" + link_code("quendrax-recording 1\nseed 1\nend frames 0\n\0\n"),
                  "cannot be watched: recording line 4: text after the end line"),
                 # The page's own limit, under the format's: the drivers take this one.
                 ("ten million frames", "#replay=" + link_code("quendrax-recording 1\nseed 1\nkeys \\10000000_\n"
                                                             "end frames 10000000\n"),
                  "cannot be watched: recording line 3: more than 1800000 frames")]
        for what, fragment, says in cases:
            with self.subTest(what=what):
                b = self.browser()
                b.driver.get(self.server.url + fragment)
                b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))
                message = b.wait("the message", lambda: b.js(
                    "var m = document.getElementById('replay-message'); return m && !m.hidden && m.textContent"))
                self.assertIn(says, message)
                b.key("Space", " ")
                b.wait("a normal game", lambda: b.state()["soldiers"] > 0)
                self.assertEqual(b.js("return document.getElementById('replay-controls').hidden"), True)


if __name__ == "__main__":
    chromium_main()
