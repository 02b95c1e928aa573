#!/usr/bin/env python3
"""Two hall servers on one PostgreSQL, as behind a reverse proxy: started at once (the schema made
once), a game sent to one is listed and served by the other, the same game sent to the other is the
same game, and moderation on the machine reaches both.

usage: test_two_servers.py   (QUENDRAX_HALL, QUENDRAX_HALL_GAMES: the programs)"""
import os
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hall  # noqa: E402


class TwoServers(unittest.TestCase):
    def test_a_game_sent_to_one_is_listed_by_the_other(self):
        pg = hall.Postgres()
        self.addCleanup(pg.stop)
        servers = [None, None]

        def start(i):
            servers[i] = hall.Server(pg.uri)

        starts = [threading.Thread(target=start, args=(i,)) for i in range(2)]
        for t in starts:
            t.start()
        for t in starts:
            t.join(60)
        a, b = servers
        self.addCleanup(a.stop)
        self.addCleanup(b.stop)
        first, second = hall.make_games(1, 2)
        status, sent = a.send(first, "Ann")
        self.assertEqual(status, 201, sent)
        self.assertEqual([g["id"] for g in b.listing()], [sent["id"]])
        self.assertEqual(b.request("GET", "/api/games/%d/recording" % sent["id"])[2], first)
        status, again = b.send(first, "Bob")
        self.assertEqual((status, again["id"], again["name"]), (200, sent["id"], "Ann"))
        status, other = b.send(second, "Cy")
        self.assertEqual(status, 201, other)
        self.assertEqual({g["id"] for g in a.listing()}, {sent["id"], other["id"]})
        p = subprocess.run([hall.HALL, "--database", pg.uri, "rename", str(other["id"]), "Di"], capture_output=True,
                           text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(a.request("GET", "/api/games/%d" % other["id"])[3]["name"], "Di")


if __name__ == "__main__":
    hall.main("postgresql")
