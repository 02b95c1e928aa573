#!/usr/bin/env python3
"""The hall under load on 127.0.0.1: 50 clients sending 5,000 different games in all while readers list
the tables; every game answered 201 is in the table afterwards, the table is in order and no game
stands higher than the rank it was given, and no answer is a 5xx but 503 (the replay queue full, sent
again after a moment). Then durability: the server killed with SIGKILL during such a load and started
again on its database keeps every game it acknowledged.

usage: test_load.py sqlite|postgresql   (QUENDRAX_HALL, QUENDRAX_HALL_GAMES: the programs)"""
import http.client
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hall  # noqa: E402

BACKEND = sys.argv.pop(1) if len(sys.argv) > 1 else "sqlite"
CLIENTS, GAMES, READERS = 50, 5000, 4


class Load:
    """Clients sending games from one list until it is done or stop is set; readers listing meanwhile."""

    def __init__(self, server, games, clients, readers=0):
        self.server, self.games = server, list(games)
        self.lock = threading.Lock()
        self.acked = {}  # id -> (score, rank) of every game answered 201 or 200
        self.statuses = {}  # status -> how many answers, of the senders and the readers
        self.faults = []  # what went wrong other than a status
        self.stop = threading.Event()
        self.senders = [threading.Thread(target=self.send) for _ in range(clients)]
        self.readers = [threading.Thread(target=self.read, args=(i,)) for i in range(readers)]
        for t in self.senders + self.readers:
            t.start()

    def count(self, status):
        with self.lock:
            self.statuses[status] = self.statuses.get(status, 0) + 1

    def next_game(self):
        with self.lock:
            return self.games.pop() if self.games and not self.stop.is_set() else None

    def send(self):
        game = self.next_game()
        while game is not None:
            try:
                status, answer = self.server.send(game, "Load")
            except (OSError, http.client.HTTPException) as e:
                if not self.stop.is_set():
                    with self.lock:
                        self.faults.append(repr(e))
                return
            self.count(status)
            if status in (200, 201):
                with self.lock:
                    self.acked[answer["id"]] = (answer["score"], answer["rank"])
                game = self.next_game()
            elif status == 503:
                time.sleep(0.02)
            else:
                with self.lock:
                    self.faults.append("%d %s" % (status, answer))
                return

    def read(self, i):
        query = "/api/games?limit=100" if i % 2 == 0 else "/api/games?field=daily&limit=100"
        while not self.stop.is_set() and any(t.is_alive() for t in self.senders):
            try:
                self.count(self.server.request("GET", query)[0])
            except (OSError, http.client.HTTPException) as e:
                if not self.stop.is_set():
                    with self.lock:
                        self.faults.append(repr(e))
                return

    def join(self):
        for t in self.senders + self.readers:
            t.join(600)


class LoadTest(unittest.TestCase):
    def setUp(self):
        self.database, pg = hall.database_for(BACKEND, self)
        if pg:
            self.addCleanup(pg.stop)

    def test_every_acknowledged_game_is_listed_in_order(self):
        server = hall.Server(self.database, "--rate", "0", "--queue", "16", "--workers", "4")
        self.addCleanup(server.stop)
        load = Load(server, hall.make_games(1000, GAMES), CLIENTS, READERS)
        load.join()
        self.assertEqual(load.faults, [])
        self.assertEqual(set(load.statuses) - {200, 201, 503}, set(), load.statuses)
        self.assertEqual(load.statuses.get(201), GAMES, load.statuses)
        listed = server.listing()
        self.assertEqual(len(listed), GAMES)
        self.assertEqual(sorted(listed, key=lambda g: (-g["score"], g["id"])), listed)
        place = {g["id"]: n + 1 for n, g in enumerate(listed)}
        for game_id, (score, rank) in load.acked.items():
            self.assertIn(game_id, place)
            # Games sent later may pass it, never the other way round.
            self.assertGreaterEqual(place[game_id], rank, game_id)
        self.assertEqual({g["id"]: g["score"] for g in listed}, {i: s for i, (s, _) in load.acked.items()})
        print("statuses: %s" % load.statuses)

    def test_a_server_killed_during_load_keeps_every_game_it_acknowledged(self):
        server = hall.Server(self.database, "--rate", "0")
        load = Load(server, hall.make_games(20000, 3000), 30)
        while len(load.acked) < 300 and any(t.is_alive() for t in load.senders):
            time.sleep(0.01)
        load.stop.set()
        server.kill()
        load.join()
        self.assertEqual(load.faults, [])
        self.assertGreaterEqual(len(load.acked), 300)
        again = hall.Server(self.database, workdir=server.workdir)
        self.addCleanup(again.stop)
        listed = {g["id"]: g["score"] for g in again.listing()}
        for game_id, (score, _) in load.acked.items():
            self.assertEqual(listed.get(game_id), score, game_id)
        print("acknowledged before the kill: %d, stored: %d" % (len(load.acked), len(listed)))


if __name__ == "__main__":
    hall.main(BACKEND)
