#!/usr/bin/env python3
"""The hall of fame in the page, in headless Chromium, against quendrax-hall on 127.0.0.1 (a free port,
a SQLite database of the test's own, --page the built page): today's field played, sent under a name
typed at the keyboard, seen in the table and watched to its end score, its link opening its replay,
all under the build's Content-Security-Policy; a name that holds markup shown as text; a hall out of
reach, named beside the page or gone after the page loaded, with the page playing on.

Environment: QUENDRAX_PAGE (the page's folder), QUENDRAX_HALL (the server), QUENDRAX_SIM (the native
quendrax-sim); browser.py says how Chromium is found."""
import http.client
import http.server
import os
import shutil
import sqlite3
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "hall"))
from browser import Browser, PageServer, chromium_main, free_port  # noqa: E402
from game import quiet_seed  # noqa: E402
import hall  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

PAGE = os.environ.get("QUENDRAX_PAGE", "build/web/page")
GOLDEN = os.path.join(HERE, "..", "golden", "recordings")
OUT_OF_REACH = "The hall of fame is out of reach"


class PolicyProxy:
    """The hall behind a proxy on 127.0.0.1 that adds the page's Content-Security-Policy to every
    answer, as a host's web server in front of the hall would."""

    def __init__(self, port, policy):
        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def forward(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else None
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
                c.request(self.command, self.path, body=body, headers=headers)
                r = c.getresponse()
                data = r.read()
                self.send_response(r.status)
                for k, v in r.getheaders():
                    if k.lower() not in ("connection", "transfer-encoding", "content-length", "keep-alive"):
                        self.send_header(k, v)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Content-Security-Policy", policy)
                self.end_headers()
                self.wfile.write(data)
                c.close()

            do_GET = do_POST = do_HEAD = forward

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class HallPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.seed = quiet_seed(1500)
        with open(os.path.join(PAGE, "content-security-policy.txt")) as f:
            cls.policy = f.read().strip()

    def start_hall(self):
        """A hall of its own, serving the page: (server, database path)."""
        folder = tempfile.mkdtemp(prefix="quendrax-hall-page-")
        self.addCleanup(shutil.rmtree, folder, True)
        database = os.path.join(folder, "hall.sqlite")
        server = hall.Server(database, "--page", os.path.abspath(PAGE), "--rate", "0", workdir=folder)
        self.addCleanup(server.stop)
        return server, database

    def open(self, url, before_load=""):
        record = ("window.violations = []; document.addEventListener('securitypolicyviolation', function(e) {"
                  " window.violations.push(e.violatedDirective + ' ' + e.blockedURI); });")
        b = Browser("window.quendraxFirstClockReading = %d;\n%s\n%s" % (self.seed, record, before_load))
        self.addCleanup(b.close)
        b.get(url)
        self.at_title(b)
        return b

    def at_title(self, b):
        b.wait("the title screen", lambda: b.loaded() and "HIGHSCORE: " in b.text(0))

    def shown(self, b, id):
        return b.js("var e = document.getElementById(arguments[0]); return !!e && e.getClientRects().length > 0", id)

    def content(self, b, id):
        return b.js("var e = document.getElementById(arguments[0]); return e ? e.textContent : null", id)

    def play_a_short_game(self, b):
        """A game given up after a few steps: its score on the game-over screen, then the next title."""
        b.key("Space", " ")
        b.wait("play to begin", lambda: b.state()["soldiers"] > 0 and b.js("return window.quendrax.playing()"))
        for code, key in (("Numpad6", "6"), ("Numpad3", "3")):
            time.sleep(0.15)
            b.key(code, key)
        time.sleep(0.2)
        b.key("Escape", "Escape")
        b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER")
        score = int(b.text(14).split()[-1])
        b.key("Space", " ")
        self.at_title(b)
        return score

    def rows(self, b):
        """The view's table, each row's cells as text (the last cell, the game's buttons, left out)."""
        return b.js("return Array.prototype.map.call(document.querySelectorAll('#hall-rows tr'), function(tr) {"
                    " return Array.prototype.map.call(tr.cells, function(td) { return td.textContent; }).slice(0, 5); })")

    def open_view(self, b, table):
        b.js("document.getElementById('hall-open').click()")
        b.wait("the view", lambda: self.shown(b, "hall"))
        b.js("document.getElementById(arguments[0]).click()", "hall-" + table)
        caption = "Today's field" if table == "daily" else "All time"
        b.wait("the table of " + caption, lambda: (self.content(b, "hall-line") or "").startswith(caption))

    def watch_to_the_end(self, b):
        b.wait("the replay", lambda: "QUENDRAX replay" in (self.content(b, "replay-line") or ""))
        # Up to the fastest speed, each press seen before the next. A press while the replay still shows
        # its first text screen only ends that screen, so a speed not reached is asked for again.
        # A short game may end first: its GAME OVER is then all there is left to wait for.
        def over():
            return b.text(13).strip() == "GAME OVER"

        for speed in ("2x", "4x", "8x", "16x"):
            for _ in range(10):
                if over():
                    break
                b.key("Equal", "+")
                try:
                    b.wait(speed, lambda: over() or "replay " + speed in (self.content(b, "replay-line") or ""),
                           timeout=1)
                    break
                except AssertionError:
                    continue
        b.wait("the game-over screen", lambda: b.text(13).strip() == "GAME OVER", timeout=60)
        return int(b.text(14).split()[-1])

    def test_todays_field_played_sent_listed_and_watched_under_the_policy(self):
        server, _ = self.start_hall()
        proxy = PolicyProxy(server.port, self.policy)
        self.addCleanup(proxy.close)
        _, _, _, daily = server.request("GET", "/api/daily")
        b = self.open(proxy.url)
        b.wait("the hall's button", lambda: self.shown(b, "hall-open"))
        self.assertFalse(self.shown(b, "hall-offer"), "nothing to send before a game")

        # Today's field, empty, then played: the page loads again into a game on the day's seed.
        self.open_view(b, "daily")
        self.assertEqual(self.content(b, "hall-line"), "Today's field, %s: no game yet." % daily["date"])
        b.js("document.getElementById('hall-play').click()")
        b.wait("the page again, on today's field",
               lambda: b.loaded() and "today's field, " + daily["date"] in (self.content(b, "hall-status") or ""))
        self.at_title(b)
        score = self.play_a_short_game(b)
        self.assertIn("seed %d\n" % daily["seed"], b.js("return sessionStorage.getItem('quendrax/last')"))

        # Sent from the keyboard alone: the name typed into its field reaches no game, Enter sends.
        b.wait("the offer to send", lambda: self.shown(b, "hall-offer"))
        b.js("document.getElementById('hall-name').focus()")
        b.keyboard("Zo\u00eb O'Brien 1")
        self.assertEqual(b.state()["soldiers"], 0, "the title stays: the name's keys are not the game's")
        b.keyboard(Keys.ENTER)
        sent = b.wait("the answer", lambda: "In the hall" in (self.content(b, "hall-sent") or "") and
                      self.content(b, "hall-sent"))
        self.assertIn("1 of all time, 1 in the field of %s" % daily["date"], sent)
        self.assertFalse(self.shown(b, "hall-offer"), "sent once")
        self.assertEqual(b.js("return localStorage.getItem('quendrax/hall-name')"), "Zo\u00eb O'Brien 1")
        [game] = server.listing()
        self.assertEqual((game["name"], game["score"], game["field"]), ("Zo\u00eb O'Brien 1", score, daily["date"]))

        # In both tables, the name as text; watched from the table to the score it was sent with.
        for table in ("daily", "any"):
            with self.subTest(table=table):
                self.open_view(b, table)
                self.assertEqual(self.rows(b), [["1", "Zo\u00eb O'Brien 1", str(score), "1", daily["date"]]])
        b.keyboard(Keys.ESCAPE)
        self.assertFalse(self.shown(b, "hall"), "Esc closes the view")
        self.open_view(b, "any")
        link = b.js("return document.querySelector('#hall-rows .hall-link').href")
        b.js("document.querySelector('#hall-rows .hall-watch').click()")
        self.assertEqual(self.watch_to_the_end(b), score)

        # The link to the game opens the page into its replay.
        self.assertTrue(link.endswith("#hall=%d" % game["id"]), link)
        b.get(link)
        self.assertEqual(self.watch_to_the_end(b), score)
        self.assertEqual(b.js("return location.hash"), "")
        self.assertEqual(b.js("return window.violations"), [])

    def test_a_name_that_holds_markup_is_shown_as_text(self):
        server, database = self.start_hall()
        with open(os.path.join(GOLDEN, "lost-seed21.quendrax")) as f:
            status, answer = server.send(f.read(), "Ann")
        self.assertEqual(status, 201)
        # The hall refuses markup in a name; a database written some other way may still hold it.
        markup = "<img src=x onerror=\"window.harmed=1\"><b>&amp;</b>"
        with sqlite3.connect(database) as db:
            db.execute("UPDATE games SET name = ? WHERE id = ?", (markup, answer["id"]))
        b = self.open("http://127.0.0.1:%d/" % server.port)
        b.wait("the hall's button", lambda: self.shown(b, "hall-open"))
        self.open_view(b, "any")
        self.assertEqual(self.rows(b)[0][1], markup)
        self.assertEqual(b.js("return [document.querySelectorAll('#hall img, #hall b').length, window.harmed]"), [0, None])
        self.assertIn(markup, b.js("return document.querySelector('#hall-rows .hall-watch').getAttribute('aria-label')"))

    def test_a_hall_out_of_reach_and_the_page_playing_on(self):
        # Named beside the page, on a port where nothing listens.
        folder = tempfile.mkdtemp(prefix="quendrax-hall-away-")
        self.addCleanup(shutil.rmtree, folder, True)
        copy = os.path.join(folder, "page")
        shutil.copytree(PAGE, copy)
        with open(os.path.join(copy, "hall.json"), "w") as f:
            f.write('{"hall": "http://127.0.0.1:%d/"}\n' % free_port())
        static = PageServer(copy)
        self.addCleanup(static.close)
        b = self.open(static.url)
        b.wait("the line saying so", lambda: OUT_OF_REACH in (self.content(b, "hall-status") or ""))
        self.assertFalse(self.shown(b, "hall-open"))
        self.play_a_short_game(b)
        self.assertFalse(self.shown(b, "hall-offer"), "no offer to send to a hall out of reach")

        # Gone after the page found it: the game is not sent, and the page says why and plays on.
        server, _ = self.start_hall()
        b = self.open("http://127.0.0.1:%d/" % server.port)
        b.wait("the hall's button", lambda: self.shown(b, "hall-open"))
        self.assertEqual(self.content(b, "hall-status"), "")
        server.stop()
        self.play_a_short_game(b)
        b.wait("the offer to send", lambda: self.shown(b, "hall-offer"))
        b.js("document.getElementById('hall-name').value = 'Ann'; document.getElementById('hall-send').click()")
        b.wait("the refusal", lambda: OUT_OF_REACH in (self.content(b, "hall-sent") or ""))
        self.assertTrue(self.shown(b, "hall-offer"), "still offered, to send later")
        b.js("document.getElementById('hall-open').click()")
        b.wait("the view saying so", lambda: OUT_OF_REACH in (self.content(b, "hall-line") or ""))
        b.keyboard(Keys.ESCAPE)
        self.play_a_short_game(b)

        # A page of a host without a hall says nothing of one.
        plain = PageServer(PAGE)
        self.addCleanup(plain.close)
        b = self.open(plain.url)
        time.sleep(0.5)
        self.assertEqual((self.content(b, "hall-status"), self.shown(b, "hall-open")), ("", False))


if __name__ == "__main__":
    if not hall.HALL or not os.path.exists(hall.HALL):
        print("browser test skipped: quendrax-hall is not built (its libraries are missing: tools/deps.sh hall)")
        sys.exit(0)
    chromium_main()
