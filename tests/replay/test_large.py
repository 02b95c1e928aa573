#!/usr/bin/env python3
"""Recordings as large as the format allows, through one driver (the native one, the one for Node.js or
the one for Windows under Wine): 10,000,000 frames in the longest form (a \\xHH alone on each keys
line, ended by \\r\\n: 110 MB), in the shortest (one run a key) and as the game writes them, each
replayed to the state the independent model reaches on the same keys; past the limit, refused with
the limit's message. The files are made in a temporary folder and removed again. Each game ends at an
Esc early on, so the rules play only a few hundred frames of the ten million the reader takes.

usage: test_large.py DRIVER [ARGS...]   e.g. test_large.py node quendrax-sim.js"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
import model  # noqa: E402

DRIVER = sys.argv[1:]
FRAMES = 10_000_000
SEED = 21
HEAD = b"quendrax-recording 1\n" + b"seed %d\n" % SEED
# The frames before the Esc: steps and waits, then the Esc that ends the game, then ignored keys.
OPENING = "9" * 3 + "_" * 40 + "6" * 2 + "_" * 37 + "3"
ESC_AT = len(OPENING)
FILLER = 0x5F  # '_' as a byte: a key no rule acts on


def escaped(byte):
    return b"\\x%02x" % byte


def byte_of(key):
    return model.key_byte(key)


def longest(path):
    """Every frame a \\xHH alone on its line, each line ended by \\r\\n."""
    with open(path, "wb") as f:
        f.write(HEAD.replace(b"\n", b"\r\n"))
        for key in OPENING + "~":
            f.write(b"keys " + escaped(byte_of(key)) + b"\r\n")
        line = b"keys " + escaped(FILLER) + b"\r\n"
        left = FRAMES - ESC_AT - 1
        block = line * 100_000
        for _ in range(left // 100_000):
            f.write(block)
        f.write(line * (left % 100_000))
        f.write(b"end frames %d\r\n" % FRAMES)


def shortest(path):
    """One run a key, on one line."""
    with open(path, "wb") as f:
        f.write(HEAD + b"keys \\3\\x39\\40_\\2\\x36\\37_3~\\%d\\x5f\n" % (FRAMES - ESC_AT - 1))
        f.write(b"end frames %d\n" % FRAMES)


def as_the_game_writes(path):
    """Lines of up to 80 characters, a run where it is shorter than its keys one by one, the keys
    varied all through (so that the lines are many)."""
    tokens = [b"999", b"\\40_", b"66", b"\\37_", b"3", b"~"]
    pattern = [b"jk", b"\\12_", b"l", b"\\x5f", b"\\3;", b"\\x00"]  # 2 + 12 + 1 + 1 + 3 + 1 frames
    per = 20
    left = FRAMES - ESC_AT - 1
    tokens += pattern * (left // per)
    tokens += [b"_"] * (left % per)
    lines, line = [], b"keys "
    for t in tokens:
        if len(line) + len(t) > 80:
            lines.append(line)
            line = b"keys "
        line += t
    lines.append(line)
    with open(path, "wb") as f:
        f.write(HEAD + b"\n".join(lines) + b"\nend frames %d\n" % FRAMES)


def run(path, cwd):
    return subprocess.run(DRIVER + ["--replay", os.path.basename(path)], cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace", timeout=300)


class Large(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="quendrax-large-")
        out = []
        keys = OPENING + "~"
        model.run(SEED, FRAMES, 1, 0, keys, False, False, out)
        cls.expected = "\n".join(out) + "\n"

    @classmethod
    def tearDownClass(cls):
        for name in os.listdir(cls.dir):
            os.remove(os.path.join(cls.dir, name))
        os.rmdir(cls.dir)

    def test_ten_million_frames_in_every_form_replay_to_the_models_end(self):
        for name, make in (("longest", longest), ("shortest", shortest), ("as-the-game-writes", as_the_game_writes)):
            with self.subTest(name):
                path = os.path.join(self.dir, name + ".quendrax")
                make(path)
                try:
                    p = run(path, self.dir)
                    self.assertEqual((p.returncode, p.stderr), (0, ""), name)
                    self.assertEqual(p.stdout, self.expected, name)
                finally:
                    os.remove(path)

    def test_past_the_limit_the_limits_message(self):
        cases = [
            ("a run past the limit", HEAD + b"keys \\%d_\nend frames %d\n" % (FRAMES + 1, FRAMES + 1), 3,
             "more than 10000000 frames"),
            ("one frame past it", HEAD + b"keys \\%d_\nkeys 6\nend frames %d\n" % (FRAMES, FRAMES + 1), 4,
             "more than 10000000 frames"),
            ("junk of 5 MB", b"\x89PNG" + b"\0" * (5 << 20), 1, "not a quendrax recording"),
        ]
        for what, text, line, says in cases:
            with self.subTest(what):
                path = os.path.join(self.dir, "past.quendrax")
                with open(path, "wb") as f:
                    f.write(text)
                p = run(path, self.dir)
                self.assertEqual((p.returncode, p.stdout), (2, ""), p.stderr)
                lines = p.stderr.splitlines()
                self.assertEqual(len(lines), 1, p.stderr)
                self.assertTrue(lines[0].startswith("quendrax-sim: past.quendrax:%d: %s" % (line, says)), lines[0])
        # Longer than any recording of the most frames can be: refused before it is read through.
        path = os.path.join(self.dir, "huge.quendrax")
        with open(path, "wb") as f:
            f.truncate(112_000_000)
        p = run(path, self.dir)
        self.assertEqual(p.returncode, 2)
        self.assertRegex(p.stderr, r"^quendrax-sim: huge.quendrax: too large for a recording: over \d+ bytes")
        os.remove(path)


if __name__ == "__main__":
    if not DRIVER:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1])
