#!/usr/bin/env python3
"""What the Windows game under Wine does with each kind of --record target, in a tmux pane: a new file
and an existing recording taken (the game played, the file replayed by the native driver); another
file, the score file and a directory refused with one line, status 1 and the file as it was; a second
game recording into the same file refused before it starts, as on POSIX; Ctrl-C in play keeping the
frames played. (A full file system and a file size limit are POSIX's table: Wine writes through the
same calls, tests/e2e/test_record_targets.py.)

Environment: QUENDRAX_WINE, QUENDRAX_WINDOWS_GAME, QUENDRAX_SIM (the native driver), WINEPREFIX."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from test_game import GAME, WINE, game_pid, play_and_end, wine_env  # noqa: E402

SIM = os.environ.get("QUENDRAX_SIM", "")
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings")


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def replay(path):
    p = subprocess.run([SIM, "--replay", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
    return p.returncode, int(p.stdout.split("\n")[0].split()[1]) if p.returncode == 0 else -1


class WindowsTargets(unittest.TestCase):
    def setUp(self):
        if not GAME or not os.path.exists(GAME):
            self.skipTest("no quendrax.exe at %r" % GAME)
        if not SIM:
            self.skipTest("no native driver given (QUENDRAX_SIM)")
        self.dir = tempfile.mkdtemp(prefix="quendrax-windows-targets-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def game(self, cwd, target):
        """The game recording into target, its standard error kept in the file 'said'."""
        command = "sh -c %s" % harness.shell_quote("%s %s --seed 21 --record %s 2> said" % (
            harness.shell_quote(WINE), harness.shell_quote(GAME), harness.shell_quote(target)))
        pane = harness.Pane(env=wine_env(), command=command, cwd=cwd)
        self.addCleanup(pane.close)
        return pane

    def test_each_target_refused_or_taken(self):
        recording = contents(os.path.join(GOLDEN, "lost-seed21.quendrax"))
        cases = [
            ("a new file", None, 0, ""),
            ("an existing recording", recording, 0, ""),
            ("another file", b"@echo off\r\n", 1, "it holds something other than a recording"),
            ("the score file", "save.dat", 1, "it is the score file"),
            ("a directory", "directory", 1, "not a regular file (a directory)"),
        ]
        for what, made, status, says in cases:
            with self.subTest(what):
                cwd = os.path.join(self.dir, what.replace(" ", "-"))
                os.mkdir(cwd)
                target = "game.quendrax"
                if isinstance(made, bytes):
                    with open(os.path.join(cwd, target), "wb") as f:
                        f.write(made)
                elif made == "save.dat":
                    target = made
                    with open(os.path.join(cwd, target), "wb") as f:
                        f.write(b"\x32\x00\x00\x00")
                elif made == "directory":
                    os.mkdir(os.path.join(cwd, target))
                path = os.path.join(cwd, target)
                before = contents(path) if os.path.isfile(path) else None
                pane = self.game(cwd, target)
                if status == 0:
                    play_and_end(pane)
                self.assertEqual(pane.exit_status(timeout=30), status)
                said = contents(os.path.join(cwd, "said")).decode("utf-8", "replace").replace("\r\n", "\n")  # a Windows text stream
                if says:
                    self.assertEqual(said, "quendrax: cannot write %s: %s\n" % (target, says))
                    self.assertEqual(contents(path) if os.path.isfile(path) else None, before)
                else:
                    self.assertEqual(said, "")
                    self.assertEqual(replay(path)[0], 0)
                    self.assertIn(b"outcome lost level 1", contents(path))
                self.assertEqual([n for n in os.listdir(cwd) if n.startswith("game.quendrax.")], [])

    def test_a_second_game_is_refused_and_ctrl_c_keeps_the_frames(self):
        first = self.game(self.dir, "game.quendrax")
        first.wait_text("HIGHSCORE:", timeout=30)
        # Started from a folder of its own (each pane keeps its exit status in its own).
        second_dir = os.path.join(self.dir, "second")
        os.mkdir(second_dir)
        second = self.game(second_dir, "../game.quendrax")
        self.assertEqual(second.exit_status(timeout=30), 1)
        self.assertEqual(contents(os.path.join(second_dir, "said")).replace(b"\r\n", b"\n"),
                         b"quendrax: cannot write ../game.quendrax: another game is recording into it\n")
        first.keys("Space")
        time.sleep(1.5)
        os.kill(game_pid(first), signal.SIGINT)
        self.assertEqual(first.exit_status(timeout=20), 0x3A)
        status, frames = replay(os.path.join(self.dir, "game.quendrax"))
        self.assertEqual(status, 0)
        self.assertGreater(frames, 100, "more than the first second's save: the frames up to Ctrl-C")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "game.quendrax.lock")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
