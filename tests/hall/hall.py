"""What the hall's tests share: a server started on a free port of 127.0.0.1 and stopped, requests
to it, games made to send, and a PostgreSQL cluster of the test's own in a temporary folder.

The programs come from the environment: QUENDRAX_HALL (the server) and QUENDRAX_HALL_GAMES (the
maker of games, tests/hall/make_games.cpp)."""
import glob
import http.client
import json
import os
import pwd
import re
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.parse

HALL = os.environ.get("QUENDRAX_HALL", "")
GAMES = os.environ.get("QUENDRAX_HALL_GAMES", "")


def make_games(first, count, unended=False, seed=None):
    """count recordings of different ended games (or, unended, cut short with no outcome), each on
    its own field or all on the field of seed."""
    extra = (["--unended"] if unended else []) + (["--seed", str(seed)] if seed is not None else [])
    out = subprocess.run([GAMES, str(first), str(count)] + extra,
                         stdout=subprocess.PIPE, check=True, text=True).stdout
    return ["quendrax-recording 1\n" + part for part in out.split("quendrax-recording 1\n")[1:]]


class Server:
    """quendrax-hall on 127.0.0.1, any free port, with the options given; its log kept in a file."""

    def __init__(self, database, *options, workdir=None):
        self.workdir = workdir or tempfile.mkdtemp(prefix="quendrax-hall-")
        self.log_path = os.path.join(self.workdir, "server-%d.log" % time.monotonic_ns())
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([HALL, "--listen", "127.0.0.1:0", "--database", database,
                                         "--page", os.path.join(self.workdir, "page")] + list(options),
                                        stdout=subprocess.PIPE, stderr=self.log, text=True, cwd=self.workdir)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.process.wait(10)
            raise AssertionError("the server did not start: %r %s" % (line, self.read_log()))
        self.port = int(found.group(1))

    def request(self, method, path, body=None, headers=None, timeout=60):
        """(status, headers, body as text, JSON or None) of one request on a connection of its own."""
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            data = body.encode("utf-8", "surrogateescape") if isinstance(body, str) else body
            c.request(method, path, body=data, headers=headers or {})
            r = c.getresponse()
            text = r.read().decode("utf-8", "replace")
            try:
                parsed = json.loads(text)
            except ValueError:
                parsed = None
            return r.status, dict(r.getheaders()), text, parsed
        finally:
            c.close()

    def send(self, recording, name="Ann"):
        """Sends a game as JSON: (status, answer)."""
        status, _, _, answer = self.request("POST", "/api/games", json.dumps({"name": name, "recording": recording}),
                                            {"Content-Type": "application/json"})
        return status, answer

    def listing(self, query=""):
        """Every game of a table, page after page, best first."""
        games, after = [], None
        while True:
            q = query + ("&" if query else "") + "limit=100" + ("&after=%d" % after if after else "")
            status, _, text, answer = self.request("GET", "/api/games?" + q)
            assert status == 200, text
            games += answer["games"]
            after = answer["next"]
            if after is None:
                return games

    def read_log(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(30)
        self.close()
        return self.process.returncode

    def kill(self):
        self.process.kill()
        self.process.wait(30)
        self.close()

    def close(self):
        self.process.stdout.close()
        self.log.close()


def postgres_tools():
    """The folder of initdb and pg_ctl, or None."""
    for folder in sorted(glob.glob("/usr/lib/postgresql/*/bin"), reverse=True):
        if os.path.exists(os.path.join(folder, "initdb")) and os.path.exists(os.path.join(folder, "pg_ctl")):
            return folder
    found = shutil.which("initdb")
    return os.path.dirname(found) if found and shutil.which("pg_ctl") else None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Postgres:
    """A PostgreSQL cluster of its own in a temporary folder, on 127.0.0.1 and a free port, run as
    nobody when the tests run as root (PostgreSQL refuses root); removed by stop()."""

    def __init__(self):
        self.tools = postgres_tools()
        self.folder = tempfile.mkdtemp(prefix="quendrax-hall-pg-")
        self.as_user = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chmod(self.folder, 0o755)
            os.chown(self.folder, nobody.pw_uid, nobody.pw_gid)
            self.as_user = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups"]
        self.data = os.path.join(self.folder, "data")
        self.port = free_port()
        self.run("initdb", "-D", self.data, "-U", "hall", "--auth=trust", "--no-sync", "-E", "UTF8")
        self.run("pg_ctl", "-D", self.data, "-l", os.path.join(self.folder, "log"), "-w", "-t", "60", "-o",
                 "-c listen_addresses=127.0.0.1 -p %d -k %s -c fsync=on -c max_connections=200" % (self.port, self.folder),
                 "start")
        self.uri = "postgresql://hall@127.0.0.1:%d/postgres" % self.port

    def run(self, tool, *args):
        subprocess.run(self.as_user + [os.path.join(self.tools, tool)] + list(args), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=self.folder, env=dict(os.environ, LC_ALL="C"))

    def stop(self):
        try:
            self.run("pg_ctl", "-D", self.data, "-m", "fast", "-w", "stop")
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)


def skip_without(backend):
    """A reason the tests of this backend cannot run here, or None."""
    if not HALL or not os.path.exists(HALL):
        return "quendrax-hall is not built (its libraries are missing: tools/deps.sh hall)"
    if backend == "postgresql":
        if not postgres_tools():
            return "PostgreSQL's initdb and pg_ctl are not installed (tools/deps.sh test)"
        if os.geteuid() == 0 and not shutil.which("setpriv"):
            return "running as root without setpriv to start PostgreSQL as nobody"
    return None


def database_for(backend, case):
    """(database argument, cluster or None) for a test of the backend; a test stops the cluster."""
    if backend == "postgresql":
        pg = Postgres()
        return pg.uri, pg
    folder = tempfile.mkdtemp(prefix="quendrax-hall-db-")
    case.addCleanup(shutil.rmtree, folder, True)
    return os.path.join(folder, "hall.sqlite"), None


def query(**parameters):
    return urllib.parse.urlencode(parameters)


def main(backend):
    """Runs the tests of the module that calls it on the backend, or skips them all, saying why, when
    a tool they need is missing."""
    reason = skip_without(backend)
    if reason:
        print("hall test skipped: " + reason)
        return
    unittest.main(verbosity=2)
