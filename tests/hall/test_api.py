#!/usr/bin/env python3
"""The hall's API as a table of requests and the answers they must get, in order on one new server,
on SQLite or on PostgreSQL; then the moderation commands on the server's own machine.

usage: test_api.py sqlite|postgresql   (QUENDRAX_HALL, QUENDRAX_HALL_GAMES: the programs)"""
import datetime
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hall  # noqa: E402

BACKEND = sys.argv.pop(1) if len(sys.argv) > 1 else "sqlite"
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings")


def golden(name):
    with open(os.path.join(GOLDEN, name)) as f:
        return f.read()


WON, LOST = golden("won-seed21.quendrax"), golden("lost-seed21.quendrax")
JSON = {"Content-Type": "application/json"}


def as_json(name, recording):
    import json
    return json.dumps({"name": name, "recording": recording})


def today():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")


class Api(unittest.TestCase):
    def setUp(self):
        database, self.pg = hall.database_for(BACKEND, self)
        if self.pg:
            self.addCleanup(self.pg.stop)
        self.database = database
        self.server = hall.Server(database)
        self.addCleanup(self.server.stop)

    def check(self, step, method, path, body, headers, status, answer):
        """One row: the status, and every item of answer in the JSON answer (a list of games checked by
        their ids in order)."""
        got, got_headers, text, parsed = self.server.request(method, path, body, headers)
        self.assertEqual(got, status, "%s: %s" % (step, text))
        for key, want in (answer or {}).items():
            if key == "ids":
                self.assertEqual([g["id"] for g in parsed["games"]], want, step)
            elif key == "text":
                self.assertEqual(text, want, step)
            elif key == "header":
                self.assertEqual(got_headers.get(want[0]), want[1], step)
            else:
                self.assertEqual(parsed.get(key), want, "%s: %s in %s" % (step, key, text))
        return parsed

    def test_the_api_answers_as_its_table_says(self):
        status, _, _, daily = self.server.request("GET", "/api/daily")
        self.assertEqual(status, 200)
        self.assertEqual(daily["date"], today())
        [field_game] = hall.make_games(1, 1, seed=daily["seed"])
        [other_game] = hall.make_games(7, 1)
        crlf = WON.replace("\n", "\r\n")
        # (step, method, path, body, headers, status, what the answer holds)
        table = [
            ("healthy", "GET", "/healthz", None, {}, 200, {"status": "ok"}),
            ("an empty hall", "GET", "/api/games", None, {}, 200, {"ids": [], "next": None, "field": "any"}),
            ("a won game, as JSON", "POST", "/api/games", as_json("Ann", WON), JSON, 201,
             {"id": 1, "name": "Ann", "score": 79609, "outcome": "completed", "level": 6, "frames": 396,
              "seed": 21, "rank": 1, "field": None, "field_rank": None, "created": True, "date": today(),
              "header": ("Location", "/api/games/1")}),
            ("the same game as text, another name", "POST", "/api/games?name=Zed", WON, {}, 200,
             {"id": 1, "name": "Ann", "created": False, "rank": 1}),
            ("the same game with CRLF line ends", "POST", "/api/games?name=Zed", crlf, {}, 200, {"id": 1}),
            ("a lost game", "POST", "/api/games", as_json("Bob", LOST), JSON, 201,
             {"id": 2, "score": 5422, "outcome": "lost", "level": 2, "rank": 2}),
            ("a game of today's field", "POST", "/api/games", as_json("Cy", field_game), JSON, 201,
             {"id": 3, "field": today(), "field_rank": 1}),
            ("a game of another field", "POST", "/api/games", as_json("Di", other_game), JSON, 201,
             {"id": 4, "field": None}),
            ("all time, best first", "GET", "/api/games", None, {}, 200, {"next": None}),
            ("today's field", "GET", "/api/games?field=daily", None, {}, 200,
             {"ids": [3], "date": today(), "field": "daily"}),
            ("today's field by its date", "GET", "/api/games?" + hall.query(field="daily", date=today()), None, {},
             200, {"ids": [3]}),
            ("another day's field", "GET", "/api/games?field=daily&date=2001-01-01", None, {}, 200, {"ids": []}),
            ("a page of one", "GET", "/api/games?limit=1", None, {}, 200, {"ids": [1], "next": 1}),
            ("the page after it", "GET", "/api/games?limit=1&after=1", None, {}, 200, {"ids": [2], "next": 2}),
            ("one game with its recording", "GET", "/api/games/1", None, {}, 200,
             {"name": "Ann", "score": 79609, "recording": WON}),
            ("its file", "GET", "/api/games/2/recording", None, {}, 200,
             {"text": LOST, "header": ("Content-Type", "text/plain; charset=us-ascii")}),
            ("no such game", "GET", "/api/games/99", None, {}, 404, {"error": "no game 99"}),
            ("no such page", "GET", "/api/nothing", None, {}, 404, {"error": "no such page"}),
        ]
        for row in table:
            self.check(*row)
        # The other games, ordered by score and then by who sent first.
        games = self.server.listing()
        self.assertEqual([g["id"] for g in games[:2]], [1, 2])
        self.assertEqual(sorted(games, key=lambda g: (-g["score"], g["id"])), games)
        self.assertEqual(len(games), 4)

    def moderate(self, *words):
        return subprocess.run([hall.HALL, "--database", self.database] + list(words), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)

    def test_moderation_on_the_machine_renames_and_removes(self):
        self.assertEqual(self.server.send(WON, "Ann")[0], 201)
        self.assertEqual(self.server.send(LOST, "Bob")[0], 201)
        # (command, status, what it says, the games then: id -> name)
        table = [
            (["rename", "2", "Carol"], 0, "game 2 renamed", {1: "Ann", 2: "Carol"}),
            (["rename", "2", "<b>"], 2, "markup", {1: "Ann", 2: "Carol"}),
            (["remove", "1"], 0, "game 1 removed", {2: "Carol"}),
            (["remove", "1"], 1, "no game 1", {2: "Carol"}),
            (["rename", "9", "Nobody"], 1, "no game 9", {2: "Carol"}),
            (["remove", "x"], 2, "ID must be", {2: "Carol"}),
            (["erase", "2"], 2, "unknown command", {2: "Carol"}),
        ]
        for words, status, says, names in table:
            p = self.moderate(*words)
            self.assertEqual(p.returncode, status, "%s: %s" % (words, p.stderr))
            self.assertIn(says, p.stdout + p.stderr, words)
            self.assertEqual({g["id"]: g["name"] for g in self.server.listing()}, names, words)
        # A removed game's id is not given again.
        self.assertEqual(self.server.send(WON, "Ann")[1]["id"], 3)
        self.assertEqual(self.server.request("GET", "/api/games/1")[0], 404)


if __name__ == "__main__":
    hall.main(BACKEND)
