#!/usr/bin/env python3
"""Files another program holds open, under Wine: quendrax-file-holder.exe holds save.dat or the record
file open to read, sharing it as antivirus, backup and sync tools do (none, read, read+write,
read+write+delete), while the game's score file (through quendrax-scorefile-check.exe's load and
store) and the game's --record (in a tmux pane: the game opens its console first) open it. What the
holder's sharing shuts out is waited for a moment, then said: "save.dat is in use by another
program", "cannot write FILE: it is in use by another program", and for a record file held while a
game is played, "could not be saved: it is in use by another program" at its end; what it lets
through goes through.

Environment: QUENDRAX_WINE, QUENDRAX_WINDOWS_GAME, QUENDRAX_FILE_HOLDER, QUENDRAX_SCOREFILE_CHECK,
WINEPREFIX (a prefix made by prefix.py)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from test_game import play_and_end  # noqa: E402

WINE = os.environ.get("QUENDRAX_WINE", "wine")
PROGRAMS = {name: os.environ.get(variable, "") for name, variable in (
    ("game", "QUENDRAX_WINDOWS_GAME"), ("holder", "QUENDRAX_FILE_HOLDER"), ("check", "QUENDRAX_SCOREFILE_CHECK"))}
IN_USE = "save.dat is in use by another program"
RECORD_IN_USE = "quendrax: cannot write held.quendrax: it is in use by another program\n"
RECORD_NOT_SAVED = "quendrax: the recording in held.quendrax could not be saved: it is in use by another program\n"
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings", "lost-seed21.quendrax")

# (the holder's sharing, a load's line, a store's line, whether --record takes the file). The holder
# reads: a load, which only reads, needs read shared; a store, which writes, needs write shared too.
# The record file's open only reads it, so only a hold sharing nothing refuses it; its saves then
# replace it, which Wine allows no hold at all: a game played through a hold keeps the older recording
# and says so at its end.
SHARINGS = [
    ("none", IN_USE, IN_USE, False),
    ("read", "loaded 50", IN_USE, True),
    ("read+write", "loaded 50", "stored", True),
    ("read+write+delete", "loaded 50", "stored", True),
]


def wine_env():
    env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "WINEDEBUG": "-all"}
    for name in ("WINEPREFIX", "HOME", "PATH"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def run(program, args, cwd):
    """(status, output, error) of the program under Wine. The programs run here always write a line;
    a run with no output is Wine failing to start it, under load now and then, so it is run once more
    (and said so)."""
    for attempt in range(2):
        p = subprocess.run([WINE, PROGRAMS[program]] + args, cwd=cwd, env=wine_env(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        result = (p.returncode, p.stdout.decode("utf-8", "replace").replace("\r\n", "\n"),
                  p.stderr.decode("utf-8", "replace").replace("\r\n", "\n"))
        if result[1] or attempt:
            return result
        print("%s did not start (status %d, standard error %r); run again" % (program, result[0], result[2][-300:]),
              file=sys.stderr)


class Holder:
    """The holder program holding a file in the folder, from its "holding" until the block ends."""

    def __init__(self, folder, name, sharing):
        self.args = [WINE, PROGRAMS["holder"], name, sharing]
        self.folder = folder

    def __enter__(self):
        self.process = subprocess.Popen(self.args, cwd=self.folder, env=wine_env(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        said = self.process.stdout.readline()
        if said.strip() != b"holding":
            self.process.kill()
            raise AssertionError("the holder did not hold the file: %r %r" % (said, self.process.stderr.read()))
        return self

    def __exit__(self, *_):
        self.process.stdin.close()
        self.process.wait(timeout=30)
        self.process.stdout.close()
        self.process.stderr.close()


class HeldFiles(unittest.TestCase):
    def setUp(self):
        missing = [name for name, path in PROGRAMS.items() if not path or not os.path.exists(path)]
        if missing:
            self.skipTest("no %s program (QUENDRAX_WINDOWS_GAME, QUENDRAX_FILE_HOLDER, QUENDRAX_SCOREFILE_CHECK)"
                          % ", ".join(missing))
        if not shutil.which(WINE):
            self.skipTest("no Wine")
        self.folder = tempfile.mkdtemp(prefix="quendrax-held-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_save_dat_held_by_another_program(self):
        for sharing, load, store, _ in SHARINGS:
            with self.subTest(sharing=sharing):
                with open(self.path("save.dat"), "wb") as f:
                    f.write((50).to_bytes(4, "little"))
                with Holder(self.folder, "save.dat", sharing):
                    status, out, err = run("check", [self.folder, "load-and-store"], self.folder)
                self.assertEqual((status, out.splitlines()), (0, [load, store]), err)
                with open(self.path("save.dat"), "rb") as f:
                    held = int.from_bytes(f.read(), "little")
                self.assertEqual(held, 1000 if store == "stored" else 50)

    def game(self, target):
        """The game in a tmux pane (it opens its console before the record file), recording into
        target; its standard error kept in 'said'."""
        for old in ("said", ".exit-status"):
            if os.path.exists(self.path(old)):
                os.remove(self.path(old))
        command = "sh -c %s" % harness.shell_quote("%s %s --seed 21 --record %s 2> said" % (
            harness.shell_quote(WINE), harness.shell_quote(PROGRAMS["game"]), harness.shell_quote(target)))
        pane = harness.Pane(env=wine_env(), command=command, cwd=self.folder)
        self.addCleanup(pane.close)
        return pane

    def test_record_file_held_by_another_program(self):
        with open(GOLDEN, "rb") as f:
            older = f.read()
        for sharing, _, _, opens in SHARINGS:
            with self.subTest(sharing=sharing):
                with open(self.path("held.quendrax"), "wb") as f:
                    f.write(older)
                with Holder(self.folder, "held.quendrax", sharing):
                    pane = self.game("held.quendrax")
                    if opens:
                        play_and_end(pane)
                    status = pane.exit_status(timeout=30)
                    with open(self.path("said"), "rb") as f:
                        said = f.read().decode("utf-8", "replace").replace("\r\n", "\n")
                with open(self.path("held.quendrax"), "rb") as f:
                    self.assertEqual(f.read(), older, "the older recording kept")
                self.assertEqual((status, said), (1, RECORD_IN_USE if not opens else RECORD_NOT_SAVED))


if __name__ == "__main__":
    unittest.main(verbosity=2)
