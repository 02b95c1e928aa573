#!/usr/bin/env python3
"""The hall of fame's server measured on 127.0.0.1 (a benchmark, not a test: it prints figures).

    python3 bench/hall_bench.py BUILD_DIR [sqlite|postgresql ...]

For each database (both by default): verified submissions a second, and the time from request to
answer (p50, p99), at 1, 10 and 50 concurrent clients each sending different whole games; the
server's peak memory (VmHWM) after that load; then the time to list the best 100 of 100,000 stored
games (the table filled in the database directly, a real recording in every row), of today's field
among them, and of a page deep in the table. PostgreSQL runs in a cluster of the benchmark's own.
The server runs as the tests run it: tests/hall/hall.py."""
import os
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "hall"))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build"
os.environ.setdefault("QUENDRAX_HALL", os.path.join(BUILD, "src", "hall", "quendrax-hall"))
os.environ.setdefault("QUENDRAX_HALL_GAMES", os.path.join(BUILD, "tests", "hall", "quendrax-hall-games"))
import hall  # noqa: E402

# (clients, games sent in all)
LOADS = [(1, 300), (10, 2000), (50, 4000)]
STORED = 100000


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def send_load(server, games, clients):
    """(games a second, p50 ms, p99 ms) of clients sending the games, each answer 201 (503 sent again)."""
    games, times, lock = list(games), [], threading.Lock()

    def client():
        while True:
            with lock:
                if not games:
                    return
                game = games.pop()
            while True:
                started = time.perf_counter()
                status, answer = server.send(game, "Bench")
                elapsed = time.perf_counter() - started
                if status != 503:
                    break
                time.sleep(0.01)
            assert status == 201, answer
            with lock:
                times.append(elapsed)

    count = len(games)
    started = time.perf_counter()
    threads = [threading.Thread(target=client) for _ in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    wall = time.perf_counter() - started
    return count / wall, percentile(times, 50) * 1000, percentile(times, 99) * 1000


def peak_memory_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


# The stored games in one statement: scores spread, every tenth on today's field, the recording of
# a real game in each row.
FILL_SQLITE = """WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d)
INSERT INTO games (hash, name, score, outcome, level, frames, seed, field, submitted, recording)
SELECT 'fill' || i, 'Filler', (i * 7919) %% 100000, 'lost', 2, 1000, i,
       CASE WHEN i %% 10 = 0 THEN '%s' END, 0, readfile('%s') FROM n;"""
FILL_POSTGRES = """INSERT INTO games (hash, name, score, outcome, level, frames, seed, field, submitted, recording)
SELECT 'fill' || i, 'Filler', (i * 7919) %% 100000, 'lost', 2, 1000, i,
       CASE WHEN i %% 10 = 0 THEN '%s' END, 0, pg_read_file('%s') FROM generate_series(1, %d) AS i;"""


def fill(backend, database, pg, today, recording_path):
    if backend == "sqlite":
        import sqlite3
        db = sqlite3.connect(database)
        with open(recording_path) as f:
            text = f.read()
        db.create_function("readfile", 1, lambda _: text)
        db.executescript(FILL_SQLITE % (STORED, today, recording_path))
        db.commit()
        db.close()
    else:
        sql = FILL_POSTGRES % (today, recording_path, STORED)
        subprocess.run(pg.as_user + [os.path.join(pg.tools, "psql"), "-q", "-h", "127.0.0.1", "-p", str(pg.port),
                                     "-U", "hall", "-d", "postgres", "-c", sql], check=True, cwd=pg.folder)


def list_time_ms(server, path, times=50):
    """The median time of a listing, over `times` requests."""
    samples = []
    for _ in range(times):
        started = time.perf_counter()
        status, _, text, _ = server.request("GET", path)
        samples.append(time.perf_counter() - started)
        assert status == 200, text
    return statistics.median(samples) * 1000


def bench(backend):
    pg = hall.Postgres() if backend == "postgresql" else None
    workdir = hall.tempfile.mkdtemp(prefix="quendrax-hall-bench-")
    database = pg.uri if pg else os.path.join(workdir, "hall.sqlite")
    server = hall.Server(database, "--rate", "0", workdir=workdir)
    try:
        print("%s, %d replay workers" % (backend, os.cpu_count()))
        first = 1
        for clients, count in LOADS:
            games = hall.make_games(first, count)
            first += count * 2
            rate, p50, p99 = send_load(server, games, clients)
            print("  %2d clients: %6.0f games/s verified and stored, p50 %6.1f ms, p99 %6.1f ms"
                  % (clients, rate, p50, p99))
        print("  peak memory of the server (VmHWM): %.1f MB" % (peak_memory_kb(server.process.pid) / 1024))
        today = server.request("GET", "/api/daily")[3]["date"]
        recording = os.path.join(workdir, "game.quendrax")
        with open(recording, "w") as f:
            f.write(hall.make_games(1, 1)[0])
        os.chmod(workdir, 0o755)
        os.chmod(recording, 0o644)
        fill(backend, database, pg, today, recording)
        print("  list the best 100 of %d stored: %.2f ms (median of 50)" % (STORED, list_time_ms(server, "/api/games?limit=100")))
        print("  list the best 100 of today's field (%d of them): %.2f ms" % (STORED // 10, list_time_ms(server, "/api/games?field=daily&limit=100")))
        print("  peak memory of the server after listing (VmHWM): %.1f MB" % (peak_memory_kb(server.process.pid) / 1024))
    finally:
        server.stop()
        if pg:
            pg.stop()
        hall.shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    for backend in sys.argv[2:] or ["sqlite", "postgresql"]:
        bench(backend)
