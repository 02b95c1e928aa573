#!/usr/bin/env python3
"""quendrax --daily: today's field recorded to a file named for the UTC date, said before the game
starts when it cannot be written (on a pseudo-terminal, since the terminal is checked before the record
file), and refused with --seed or --replay.

usage: test_daily.py path/to/quendrax"""
import datetime
import os
import pty
import subprocess
import sys
import tempfile
import unittest

GAME = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "quendrax"


def run(*args, cwd=None):
    return subprocess.run([GAME] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, text=True, timeout=60, cwd=cwd)


def run_on_terminal(*args, cwd=None):
    """The game on a pseudo-terminal of 80 x 25 (its screen thrown away), its standard error kept."""
    leader, follower = pty.openpty()
    try:
        os.set_blocking(leader, False)
        env = dict(os.environ, TERM="xterm", LINES="25", COLUMNS="80")
        p = subprocess.run([GAME] + list(args), stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                           text=True, timeout=60, cwd=cwd, env=env)
    finally:
        os.close(follower)
        os.close(leader)
    return p


class Daily(unittest.TestCase):
    def test_the_record_file_is_named_for_the_utc_date(self):
        with tempfile.TemporaryDirectory() as d:
            today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
            # A folder where the file would go: the game says so, naming the file, and does not start.
            os.mkdir(os.path.join(d, "daily-%s.quendrax" % today))
            p = run_on_terminal("--daily", cwd=d)
            self.assertEqual(p.returncode, 1, p.stderr)
            self.assertIn("cannot write daily-%s.quendrax" % today, p.stderr)
            p = run_on_terminal("--daily", "--record", os.path.join(d, "no-such-folder", "x.quendrax"), cwd=d)
            self.assertEqual(p.returncode, 1, p.stderr)
            self.assertIn("no-such-folder/x.quendrax", p.stderr)

    def test_daily_is_refused_with_another_seed_or_a_replay(self):
        for args in (["--daily", "--seed", "7"], ["--seed", "7", "--daily"], ["--daily", "--replay", "x"]):
            p = run(*args)
            self.assertEqual(p.returncode, 2, args)
            self.assertIn("--daily plays today's field: no --seed or --replay", p.stderr.splitlines()[0], args)
        p = run("--help")
        self.assertIn("quendrax --daily [--record FILE]", p.stdout)
        self.assertIn("  --daily", p.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
