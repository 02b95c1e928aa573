#!/usr/bin/env python3
"""Recording files through the programs: every kind of bad file refused by quendrax --replay and
quendrax-sim --replay with one line naming the file and the line, status 2, nothing played; the
driver's replay printing what --seed and --keys print, and a replay that misses its recorded end
failing with status 1; the game's command line (help, version, bad options). What --record does with
each kind of target needs a terminal: tests/e2e/test_record_targets.py.

usage: test_files.py path/to/quendrax path/to/quendrax-sim"""
import os
import subprocess
import sys
import tempfile
import unittest

from recording_keys import read_recording

GAME, SIM = sys.argv[1], sys.argv[2]
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings")
HEAD = "quendrax-recording 1\nseed 7\n"

# (what, text, line, what the message says)
BAD_FILES = [
    ("empty", "", 1, "not a quendrax recording"),
    ("not a recording", "\x89PNG\r\n\x1a\n", 1, "not a quendrax recording"),
    ("another version", "quendrax-recording 2\nseed 7\nend frames 0\n", 1, "format version '2'"),
    ("cut short", HEAD + "keys \\30_6\\4", 3, "the line has no end"),
    ("cut short before the end line", HEAD + "keys \\30_6\n", 4, "cut short: no end line"),
    ("fewer frames than stated", HEAD + "keys \\30_6\nend frames 40\n", 4, "cut short: keys of 31 frames"),
    ("a malformed line", HEAD + "keys 6\nframes 1\nend frames 1\n", 4, "malformed line"),
    ("a key outside the notation", HEAD + "keys 66\\y\nend frames 3\n", 3, "key '\\y' outside the notation"),
    ("a seed out of range", "quendrax-recording 1\nseed 99999999999\nend frames 0\n", 2, "out of range"),
    ("more frames than stated", HEAD + "keys \\30_6\nend frames 30\n", 4, "more frames than it says"),
]


def run(*args):
    return subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                          text=True, errors="replace", timeout=60)


class BadFiles(unittest.TestCase):
    def test_every_kind_is_refused_by_both_programs_at_its_line(self):
        with tempfile.TemporaryDirectory() as d:
            for what, text, line, says in BAD_FILES:
                path = os.path.join(d, what.replace(" ", "-") + ".quendrax")
                with open(path, "w", newline="", encoding="latin-1") as f:
                    f.write(text)
                for program, name in ((GAME, "quendrax"), (SIM, "quendrax-sim")):
                    with self.subTest(what=what, program=name):
                        p = run(program, "--replay", path)
                        self.assertEqual(p.returncode, 2, p.stderr)
                        self.assertEqual(p.stdout, "")
                        lines = p.stderr.splitlines()
                        self.assertEqual(len(lines), 1, p.stderr)
                        self.assertTrue(lines[0].startswith("%s: %s:%d: " % (name, path, line)), lines[0])
                        self.assertIn(says, lines[0])
            missing = os.path.join(d, "missing.quendrax")
            for program in (GAME, SIM):
                p = run(program, "--replay", missing)
                self.assertEqual(p.returncode, 2)
                self.assertIn(missing + ": cannot be read: No such file or directory", p.stderr)


class DriverReplay(unittest.TestCase):
    def keys_of(self, path):
        """The recording's seed, frames and keys in the driver's notation (these recordings have no
        key outside it)."""
        seed, keys, frames = read_recording(path)
        self.assertEqual(len(keys), int(frames))
        return seed, frames, keys

    def test_prints_what_seed_and_keys_print(self):
        for name in ("won-seed21", "lost-seed21"):
            path = os.path.join(GOLDEN, name + ".quendrax")
            seed, frames, keys = self.keys_of(path)
            for extra in ([], ["--trace", "--screen"]):
                replayed = run(SIM, "--replay", path, *extra)
                given = run(SIM, "--seed", seed, "--frames", frames, "--keys", keys, *extra)
                self.assertEqual(replayed.returncode, 0, replayed.stderr)
                self.assertEqual(replayed.stdout, given.stdout, name)

    def test_a_replay_that_misses_its_recorded_end_fails(self):
        with open(os.path.join(GOLDEN, "lost-seed21.quendrax")) as f:
            text = f.read()
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "bent.quendrax")
            with open(path, "w") as f:
                f.write(text.replace("score 5422", "score 5421"))
            p = run(SIM, "--replay", path)
            self.assertEqual(p.returncode, 1)
            self.assertEqual(p.stderr, "quendrax-sim: replay does not match its recorded end: "
                                       "score 5421 recorded, 5422 replayed\n")
            self.assertIn("outcome lost\n", p.stdout)
            # A recording of a game that stopped in play states no end, and replays up to where it stops.
            with open(path, "w") as f:
                f.write(text.replace(" outcome lost level 2 score 5422", ""))
            p = run(SIM, "--replay", path)
            self.assertEqual((p.returncode, p.stderr), (0, ""))
            self.assertIn("outcome lost\n", p.stdout)

    def test_a_bad_command_line_shows_the_usage_of_its_form(self):
        seed_usage = "usage: quendrax-sim --seed N --frames N [--level L] [--score A] [--keys STRING] [--trace] " \
                     "[--screen]\n"
        replay_usage = "usage: quendrax-sim --replay FILE [--trace] [--screen]\n"
        path = os.path.join(GOLDEN, "lost-seed21.quendrax")
        for args, says, usage in ((["--seed", "1", "--bogus"], "unknown option '--bogus'", seed_usage),
                                  (["--frames", "1"], "--seed is required", seed_usage),
                                  (["--replay"], "--replay needs a value", replay_usage),
                                  (["--replay", path, "--bogus"], "unknown option '--bogus'", replay_usage),
                                  (["--replay", path, "--seed", "3"], "only --trace and --screen", replay_usage)):
            with self.subTest(args=args):
                p = run(SIM, *args)
                self.assertEqual((p.returncode, p.stdout), (2, ""))
                what, shown = p.stderr.splitlines(True)
                self.assertTrue(what.startswith("quendrax-sim: ") and says in what, what)
                self.assertEqual(shown, usage)


class GameCommandLine(unittest.TestCase):
    def test_help_version_and_refusals(self):
        p = run(GAME, "--help")
        self.assertEqual((p.returncode, p.stderr), (0, ""))
        self.assertTrue(p.stdout.startswith("usage: quendrax [--seed N] [--record FILE]\n"))
        for option in ("--seed N", "--record FILE", "--replay FILE", "--help", "--version"):
            self.assertIn("  " + option, p.stdout)
        p = run(GAME, "--version")
        self.assertEqual((p.returncode, p.stderr), (0, ""))
        self.assertRegex(p.stdout, r"^quendrax \d+\.\d+\.\d+\n$")
        for args, says in ((["--bogus"], "unknown option '--bogus'"), (["--seed"], "--seed needs a value"),
                           (["--seed", "-1"], "--seed must be 0 to 4294967295"),
                           (["--seed", "4294967296"], "--seed must be 0 to 4294967295"),
                           (["--replay", "x", "--seed", "1"], "no --seed or --record")):
            with self.subTest(args=args):
                p = run(GAME, *args)
                self.assertEqual(p.returncode, 2)
                self.assertEqual(p.stdout, "")
                lines = p.stderr.splitlines()
                self.assertTrue(lines[0].startswith("quendrax: "))
                self.assertIn(says, lines[0])
                self.assertTrue(lines[1].startswith("usage: quendrax"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
