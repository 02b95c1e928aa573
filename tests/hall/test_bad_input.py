#!/usr/bin/env python3
"""Bad input to the hall as a table: forged ends, truncated and malformed recordings, an unended game,
a game over the frame limit, a huge body, bad JSON, names with control characters or markup, a
name that tries SQL, bad queries; each refused with its status and reason, nothing stored, the server still serving. Then a
body that never ends (cut off by the time-out), too many games from one client (429), and the log,
which holds nothing from a request unescaped.

usage: test_bad_input.py sqlite|postgresql   (QUENDRAX_HALL, QUENDRAX_HALL_GAMES: the programs)"""
import json
import os
import socket
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hall  # noqa: E402

BACKEND = sys.argv.pop(1) if len(sys.argv) > 1 else "sqlite"
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings",
                       "won-seed21.quendrax")) as f:
    WON = f.read()
END = "end frames 396 outcome completed level 6 score 79609\n"
JSON = {"Content-Type": "application/json"}


def body(name, recording):
    return json.dumps({"name": name, "recording": recording})


def forged(end):
    return WON.replace(END, end)


# (what, query, body, headers, status, what the error says)
REFUSED = [
    ("a forged score", "", body("Ann", forged(END.replace("79609", "99999"))), JSON, 422,
     "score 99999 recorded, 79609 replayed"),
    ("a forged level", "", body("Ann", forged("end frames 396 outcome lost level 3 score 79609\n")), JSON, 422,
     "outcome lost recorded, completed replayed, level 3 recorded, 6 replayed"),
    ("frames the game never played", "",
     body("Ann", WON.replace(END, "keys 666\nend frames 399 outcome completed level 6 score 79609\n")), JSON, 422,
     "frames 399 recorded, 396 replayed"),
    ("a game ended before its last key", "",
     body("Ann", "quendrax-recording 1\nseed 21\nkeys 9\nend frames 1 outcome lost level 1 score 100\n"), JSON, 422,
     "outcome lost recorded, playing replayed"),
    ("a truncated recording", "", body("Ann", WON[:200]), JSON, 422, "not a good recording: line 5: cut short"),
    ("a malformed recording", "", body("Ann", "GIF89a\x00\x01"), JSON, 422, "not a quendrax recording"),
    ("an empty recording", "", body("Ann", ""), JSON, 422, "the file is empty"),
    ("an unended game", "", body("Ann", WON.replace(END, "end frames 396\n")), JSON, 422, "the game has no end"),
    ("more frames than an hour", "",
     body("Ann", "quendrax-recording 1\nseed 1\nkeys \\200000_\\160001_\nend frames 360001 outcome lost level 1 score 0\n"),
     JSON, 422, "more than 360000 frames"),
    ("a body over 64 kB", "", body("Ann", WON + "x" * 70000), JSON, 413, "larger than 64 kB"),
    ("bad JSON", "", '{"name": "Ann", "recording": ', JSON, 400, "not JSON"),
    ("JSON of another shape", "", json.dumps(["Ann", WON]), JSON, 400, "must be {"),
    ("a name that is not text", "", json.dumps({"name": 7, "recording": WON}), JSON, 400, "must be {"),
    ("no name", "", WON, {}, 400, "no name"),
    ("an empty name", "", body("", WON), JSON, 400, "the name is empty"),
    ("a long name", "", body("x" * 25, WON), JSON, 400, "longer than 24 characters"),
    ("a control character", "", body("Ann\x1b[2J", WON), JSON, 400, "control character"),
    ("a format character", "", body("Ann\u202eyeB", WON), JSON, 400, "invisible format character"),
    ("markup", "", body("<script>alert(1)</script>", WON), JSON, 400, "markup"),
    ("markup in the query", "?name=%3Cb%3EAnn", WON, {}, 400, "markup"),
    ("an entity", "", body("Tom &amp; Jerry", WON), JSON, 400, "'&', markup"),
    ("a name that tries SQL", "", body("x'); DROP TABLE games;--", WON), JSON, 400, "';', by which text tries SQL"),
    ("an SQL comment in the query", "?name=Ann%27%20--", WON, {}, 400, "'--', by which text tries SQL"),
    ("a name that is no UTF-8", "?name=Ann%FF", WON, {}, 400, "not well-formed UTF-8"),
]

# (what, path, status, what the error says)
BAD_QUERIES = [
    ("another field", "/api/games?field=weekly", 400, "field must be daily or any"),
    ("an impossible date", "/api/games?field=daily&date=2025-02-29", 400, "date must be a date"),
    ("a date that tries SQL", "/api/games?field=daily&date=%27%3B%20DROP%20TABLE%20games%3B--", 400, "date must be"),
    ("a date without the daily field", "/api/games?date=2025-01-01", 400, "date is for field=daily"),
    ("no games", "/api/games?limit=0", 400, "limit must be 1 to 100"),
    ("too many games", "/api/games?limit=101", 400, "limit must be 1 to 100"),
    ("a limit that is no number", "/api/games?limit=ten", 400, "limit must be 1 to 100"),
    ("after no game", "/api/games?after=999", 400, "after: no game 999"),
    ("after no id", "/api/games?after=-1", 400, "after must be a game's id"),
    ("an id that is no number", "/api/games/1%20OR%201=1", 404, "no such game"),
    ("an id too large", "/api/games/99999999999999999999", 404, "no such game"),
]


class BadInput(unittest.TestCase):
    def setUp(self):
        database, pg = hall.database_for(BACKEND, self)
        if pg:
            self.addCleanup(pg.stop)
        self.server = hall.Server(database, "--timeout", "2", "--rate", "100")
        self.addCleanup(self.server.stop)

    def test_each_is_refused_with_its_reason_and_nothing_stored(self):
        for what, query, data, headers, status, says in REFUSED:
            got, _, text, answer = self.server.request("POST", "/api/games" + query, data, headers)
            self.assertEqual(got, status, "%s: %s" % (what, text))
            self.assertEqual(list(answer), ["error"], what)
            self.assertIn(says, answer["error"], what)
            self.assertNotIn("\n", answer["error"], what)
        for what, path, status, says in BAD_QUERIES:
            got, _, text, answer = self.server.request("GET", path)
            self.assertEqual(got, status, "%s: %s" % (what, text))
            self.assertIn(says, answer["error"], what)
        self.assertEqual(self.server.listing(), [])
        # The apostrophe is taken, and a name with it is only a name: stored as it was written.
        quoted = "O'Brien' OR '1'='1"
        status, answer = self.server.send(WON, quoted)
        self.assertEqual(status, 201, answer)
        self.assertEqual([g["name"] for g in self.server.listing()], [quoted])
        self.assertEqual(self.server.request("GET", "/healthz")[0], 200)

    def test_a_body_that_never_ends_is_cut_off_and_the_server_goes_on(self):
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=30) as s:
            s.sendall(b"POST /api/games?name=Ann HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\nquendrax-rec")
            started = time.monotonic()
            while s.recv(4096):
                pass
            self.assertLess(time.monotonic() - started, 20, "the stalled body was not cut off")
        self.assertEqual(self.server.request("GET", "/healthz")[0], 200)
        self.assertEqual(self.server.listing(), [])

    def test_too_many_games_from_one_client_get_429(self):
        slow = hall.Server(self.server_database(), "--rate", "3")
        self.addCleanup(slow.stop)
        games = hall.make_games(1, 5)
        statuses = [slow.send(game)[0] for game in games]
        self.assertEqual(statuses[:3], [201, 201, 201])
        self.assertEqual(statuses[3:], [429, 429])
        status, headers, _, answer = slow.request("POST", "/api/games?name=Ann", games[4])
        self.assertEqual(status, 429)
        self.assertIn("at most 3 a minute", answer["error"])
        self.assertTrue(1 <= int(headers["Retry-After"]) <= 60)
        self.assertEqual(len(slow.listing()), 3)

    def server_database(self):
        return self.server.process.args[self.server.process.args.index("--database") + 1]

    def test_the_log_holds_nothing_from_a_request_unescaped(self):
        self.server.request("GET", "/api/%1b%5b2J%0d%0aforged%20line")
        self.server.send(WON, "Ann\x1b]0;owned\x07")
        self.server.request("POST", "/api/games", '{"name": "\u001b"', JSON)
        log = self.server.read_log()
        lines = log.splitlines()
        self.assertTrue(any("\\x1b[2J\\x0d\\x0aforged line" in line for line in lines), log)
        self.assertFalse(any(line.startswith("forged") for line in lines), log)
        self.assertTrue(all(32 <= ord(c) < 127 for c in log.replace("\n", "")), repr(log))


if __name__ == "__main__":
    hall.main(BACKEND)
