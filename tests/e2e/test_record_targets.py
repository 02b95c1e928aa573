"""What `quendrax --record FILE` does with each kind of target, through the game on a pseudo-terminal
of the test's own: its exit status, what it says after the terminal is given back, the file afterwards
and whether that replays. A target that is refused is left as it was and the game never starts; a
save that cannot go through (a full file system, a file size limit) keeps the last whole recording,
and the game says at its end where it stops. A second game recording into the same file is refused
before it starts."""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from harness import GAME
from pseudo_terminal import ALT_OFF, Run

SIM = os.environ.get("QUENDRAX_SIM", "")
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings")
ROOT = os.geteuid() == 0


def contents(path):
    with open(path, "rb") as f:
        return f.read()


# The terminal's own sequences, among the game's last words.
SEQUENCE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|[>=]|\][^\x07]*\x07)|\r(?!\n)")


def said(run):
    """What the game wrote after it gave the terminal back: its messages."""
    out = run.text()
    tail = out[out.rfind(ALT_OFF) + len(ALT_OFF):].decode("utf-8", "replace")
    return SEQUENCE.sub("", tail).replace("\r\n", "\n").lstrip()


def replay(path):
    """(exit status, frames) of the driver's replay of the file."""
    p = subprocess.run([SIM, "--replay", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
    lines = dict(line.split(" ", 1) for line in p.stdout.splitlines()[:2])
    return p.returncode, int(lines.get("frames", -1))


def play(run, keys=b"", seconds=0.3):
    """A game from the title to its end: a level started, keys typed at a player's pace, Esc, GAME OVER
    and its key."""
    run.wait_output(b"HIGHSCORE")
    time.sleep(0.05)
    run.type(b"x")
    time.sleep(0.1)
    for i in range(0, len(keys), 4):
        run.type(keys[i:i + 4])
        time.sleep(0.05)
    time.sleep(seconds)
    run.type(b"\x1b")
    run.wait_output(b"GAME OVER")
    run.type(b"x")


class Mount:
    """A small tmpfs of the test's own (root only), read-only where asked."""

    def __init__(self, where, size, read_only=False):
        self.where = where
        os.mkdir(where)
        options = "size=%d%s" % (size, ",ro" if read_only else "")
        self.ok = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", where],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE).returncode == 0

    def close(self):
        if self.ok:
            subprocess.run(["umount", "-l", self.where], stdout=subprocess.PIPE, stderr=subprocess.PIPE)


class Targets(unittest.TestCase):
    def setUp(self):
        if not GAME or not SIM:
            self.skipTest("no game or driver given (QUENDRAX_BIN, QUENDRAX_SIM)")
        self.dir = tempfile.mkdtemp(prefix="quendrax-targets-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def game(self, cwd, *args, env=None, limit=None):
        argv = [GAME] + list(args)
        if limit is not None:
            # A file size limit, as `ulimit -f` sets it, through a shell that then starts the game.
            argv = [sys.executable, "-c", "import os, resource, sys; resource.setrlimit(resource.RLIMIT_FSIZE, "
                    "(%d, %d)); os.execv(sys.argv[1], sys.argv[1:])" % (limit, limit)] + argv
        run = Run(argv, cwd, env)
        self.addCleanup(run.close)
        return run

    def test_each_target_refused_or_taken(self):
        recording = contents(os.path.join(GOLDEN, "lost-seed21.quendrax"))
        score = b"\x10\x27\x00\x00"
        # (what, how the target is made, status, what is said, the file afterwards: None for as it was,
        # "recording" for a new one that replays)
        cases = [
            ("a new file", None, 0, "", "recording"),
            ("an existing recording", recording, 0, "", "recording"),
            ("an empty file", b"", 0, "", "recording"),
            ("another file", b"#!/bin/sh\necho hello\n", 1, "it holds something other than a recording", None),
            ("the score file", "score", 1, "it is the score file", None),
            ("the score file not made yet", "score name", 1, "it is the score file", None),
            ("a FIFO", "fifo", 1, "not a regular file (a FIFO)", None),
            ("a directory", "directory", 1, "not a regular file (a directory)", None),
            ("a device", "/dev/null", 1, "not a regular file (a device)", None),
            ("in a folder that is not there", "missing", 1, "No such file or directory", None),
        ]
        for what, made, status, says, after in cases:
            with self.subTest(what):
                cwd = os.path.join(self.dir, what.replace(" ", "-"))
                os.mkdir(cwd)
                target = os.path.join(cwd, "game.quendrax")
                if isinstance(made, bytes):
                    with open(target, "wb") as f:
                        f.write(made)
                elif made == "score":
                    target = os.path.join(cwd, "save.dat")
                    with open(target, "wb") as f:
                        f.write(score)
                elif made == "score name":
                    target = os.path.join(cwd, "save.dat")
                elif made == "fifo":
                    os.mkfifo(target)
                elif made == "directory":
                    os.mkdir(target)
                elif made == "missing":
                    target = os.path.join(cwd, "no-such-folder", "game.quendrax")
                elif made:
                    target = made
                before = contents(target) if os.path.isfile(target) else None
                kind = os.lstat(target).st_mode if os.path.lexists(target) else None
                run = self.game(cwd, "--seed", "21", "--record", os.path.relpath(target, cwd))
                if status == 0:
                    play(run)
                self.assertEqual(run.wait(10), status, said(run))
                self.assertEqual(run.given_back(), None)
                if says:
                    self.assertEqual(said(run), "quendrax: cannot write %s: %s\n" % (os.path.relpath(target, cwd), says))
                    self.assertNotIn(b"HIGHSCORE", run.text(), "the game never started")
                else:
                    self.assertEqual(said(run), "")
                if after == "recording":
                    self.assertEqual(replay(target)[0], 0)
                    self.assertRegex(contents(target).decode(), r"\nend frames \d+ outcome lost level 1 score")
                else:
                    self.assertEqual(contents(target) if os.path.isfile(target) else None, before)
                    self.assertEqual(os.lstat(target).st_mode if os.path.lexists(target) else None, kind)
                self.assertEqual(sorted(n for n in os.listdir(cwd) if n.startswith("game.quendrax.")), [],
                                 "no temporary or lock file left")

    def test_a_game_that_cannot_start_leaves_the_recording_alone(self):
        recording = contents(os.path.join(GOLDEN, "lost-seed21.quendrax"))
        for what, env in (("TERM unset", {"TERM": ""}), ("TERM=dumb", {"TERM": "dumb"})):
            with self.subTest(what):
                cwd = os.path.join(self.dir, what.replace(" ", "-"))
                os.mkdir(cwd)
                with open(os.path.join(cwd, "keep.quendrax"), "wb") as f:
                    f.write(recording)
                run = self.game(cwd, "--record", "keep.quendrax", env=env)
                self.assertEqual(run.wait(10), 1)
                self.assertEqual(contents(os.path.join(cwd, "keep.quendrax")), recording)
                self.assertEqual(os.listdir(cwd), ["keep.quendrax"])

    def test_a_second_game_into_the_same_file_is_refused_before_it_starts(self):
        first = self.game(self.dir, "--seed", "21", "--record", "game.quendrax")
        first.wait_output(b"HIGHSCORE")
        second = self.game(self.dir, "--record", "game.quendrax")
        self.assertEqual(second.wait(10), 1)
        self.assertEqual(said(second), "quendrax: cannot write game.quendrax: another game is recording into it\n")
        self.assertNotIn(b"HIGHSCORE", second.text())
        play(first)
        self.assertEqual(first.wait(10), 0)
        self.assertEqual(replay(os.path.join(self.dir, "game.quendrax"))[0], 0)
        # Its lock gone with it, the file takes the next game.
        third = self.game(self.dir, "--seed", "21", "--record", "game.quendrax")
        play(third)
        self.assertEqual(third.wait(10), 0)

    def test_a_save_that_cannot_go_through_keeps_the_last_whole_recording(self):
        """A file size limit, and a file system that fills up in play: the game goes on, says at its end
        at which frame the file stops and why, and ends with status 1; the file replays to that frame."""
        keys = b"jkl;" * 60  # keys the rules ignore, each a frame's byte: the text grows a byte a frame
        for what in ("a file size limit", "a full file system"):
            with self.subTest(what):
                cwd = os.path.join(self.dir, what.replace(" ", "-"))
                mount = None
                if what == "a full file system":
                    if not ROOT:
                        self.skipTest("a small file system of the test's own needs root")
                    mount = Mount(cwd, 256 * 1024)
                    self.addCleanup(mount.close)
                    if not mount.ok:
                        self.skipTest("tmpfs cannot be mounted here")
                    # Played beside it, so that the score file has room.
                    run = self.game(self.dir, "--seed", "21", "--record", os.path.join(os.path.basename(cwd), "game.quendrax"))
                    run.wait_output(b"HIGHSCORE")
                    run.type(b"x")
                    # A save of some frames of play goes through before the file system fills: the
                    # game saves as the level begins, then once a second, and a loaded machine may be
                    # late to either, so the whole file it keeps is waited for.
                    recording = os.path.join(cwd, "game.quendrax")
                    deadline = time.monotonic() + 20
                    while time.monotonic() < deadline:
                        if os.path.exists(recording) and replay(recording)[1] > 0:
                            break
                        time.sleep(0.1)
                    else:
                        self.fail("no save of a frame of play in 20 s: " + said(run))
                    filler = os.open(os.path.join(cwd, "filler"), os.O_WRONLY | os.O_CREAT)
                    try:
                        while os.write(filler, b"\0" * 4096) > 0:
                            pass
                    except OSError:
                        pass
                    os.close(filler)
                    run.type(keys)
                    time.sleep(1.5)
                    run.type(b"\x1b")
                    run.wait_output(b"GAME OVER")
                    run.type(b"x")
                    why = "No space left on device"
                else:
                    os.mkdir(cwd)
                    run = self.game(cwd, "--seed", "21", "--record", "game.quendrax", limit=200)
                    play(run, keys, 1.5)
                    why = "File too large"
                self.assertEqual(run.wait(10), 1, said(run))
                self.assertEqual(run.given_back(), None)
                message = said(run)
                self.assertRegex(message, r"^quendrax: the recording in (%s/)?game.quendrax stops at frame \d+: %s\n$" % (
                    os.path.basename(cwd), why))
                frames = int(message.split("stops at frame ")[1].split(":")[0])
                self.assertEqual(replay(os.path.join(cwd, "game.quendrax")), (0, frames))
                self.assertGreater(frames, 0)
                self.assertEqual(sorted(n for n in os.listdir(cwd) if n.startswith("game.quendrax.")), [])

    def test_a_read_only_folder_is_refused(self):
        cwd = os.path.join(self.dir, "read-only")
        if ROOT:
            # Root writes where the permissions say no: a file system mounted read-only says no to all.
            mount = Mount(cwd, 64 * 1024, read_only=True)
            self.addCleanup(mount.close)
            if not mount.ok:
                self.skipTest("tmpfs cannot be mounted here")
            why = "Read-only file system"
        else:
            os.mkdir(cwd)
            os.chmod(cwd, stat.S_IRUSR | stat.S_IXUSR)
            self.addCleanup(os.chmod, cwd, stat.S_IRWXU)
            why = "Permission denied"
        run = self.game(self.dir, "--record", os.path.join("read-only", "game.quendrax"))
        self.assertEqual(run.wait(10), 1)
        self.assertEqual(said(run), "quendrax: cannot write read-only/game.quendrax: %s\n" % why)
        self.assertEqual(os.listdir(cwd), [])

    def test_a_replay_that_misses_its_recorded_end_says_so(self):
        """On the watch line at the end, and once the terminal is given back, as the driver does."""
        with open(os.path.join(GOLDEN, "lost-seed21.quendrax")) as f:
            text = f.read()
        with open(os.path.join(self.dir, "bent.quendrax"), "w") as f:
            f.write(text.replace("score 5422", "score 5423"))
        run = self.game(self.dir, "--replay", "bent.quendrax")
        run.wait_output(b"QUENDRAX replay")
        run.type(b"++++")
        run.wait_output(b"score 5423 recorded, 5422 replayed; any key", 30)
        run.type(b"x")
        self.assertEqual(run.wait(10), 1)
        self.assertEqual(run.given_back(), None)
        self.assertEqual(said(run), "quendrax: replay does not match its recorded end: score 5423 recorded, 5422 replayed\n")

    def test_a_path_is_shown_escaped(self):
        run = self.game(self.dir, "--record", "\x1b]2;PWNED\x07/game.quendrax")
        self.assertEqual(run.wait(10), 1)
        self.assertEqual(said(run), "quendrax: cannot write \\x1b]2;PWNED\\x07/game.quendrax: No such file or directory\n")


if __name__ == "__main__":
    # Verbose, so that a check skipped inside (one that needs root) is listed with its reason.
    unittest.main(verbosity=2)
