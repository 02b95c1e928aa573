#!/usr/bin/env python3
"""File names outside ASCII and long paths through the Windows game under Wine: a --replay file is
opened by its name and read, by the game and by the driver quendrax-sim.exe (a file that is no
recording is refused with its name, status 2); a --record file is found under its name (one that is
no recording is refused, untouched, status 1) and, for one name, made under it by a game played;
each given as a path and as a name in the working folder. The messages quote a name with its bytes
outside ASCII escaped. Wine hands the program its command line in UTF-16 from the UTF-8 one the test
gives it; the process's ANSI code page is Wine's, for this locale 1252, a Western European Windows's.

The replays run with no console (standard input and output are pipes): what is shown is the name's
way to the file and back into the game's one line of standard error. The game opens its console
before it looks at the record file, so the --record rows run in a tmux pane.

Environment: QUENDRAX_WINE, QUENDRAX_WINDOWS_GAME, QUENDRAX_WINDOWS_SIM, WINEPREFIX (a prefix made by
prefix.py)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from test_game import play_and_end, wine_env  # noqa: E402

WINE = os.environ.get("QUENDRAX_WINE", "wine")
GAME = os.environ.get("QUENDRAX_WINDOWS_GAME", "")
SIM = os.environ.get("QUENDRAX_WINDOWS_SIM", "")

# (what, folder, file): folders nest with "/"; the long one makes a path of over 300 characters, past
# the 260 of Windows's old limit.
NAMES = [
    ("ASCII", "games", "game.quendrax"),
    ("Latin-1", "Spielstände", "spiel-ä.quendrax"),
    ("Cyrillic", "игры", "ж.quendrax"),
    ("CJK", "ゲーム", "記録.quendrax"),
    ("long path", "/".join(["a-folder-with-a-long-name-%02d-%s" % (n, "x" * 20) for n in range(6)]), "long.quendrax"),
]
# Wine 8 starts no program in a working folder longer than 260 characters: it says so and starts it in
# the Windows folder instead, where the file is not. Such a row is skipped, with Wine's words.
WINE_NO_FOLDER = "wine: could not open working directory"


def shown(name):
    """The name as the game's messages quote it: every byte outside printable ASCII escaped."""
    out = ""
    for b in name.encode("utf-8"):
        c = chr(b)
        out += {"\\": "\\\\", '"': '\\"', "\n": "\\n", "\r": "\\r", "\t": "\\t"}.get(
            c, c if 0x20 <= b < 0x7F else "\\x%02x" % b)
    return out


def run(args, cwd, program=None):
    env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "WINEDEBUG": "-all"}
    for name in ("WINEPREFIX", "HOME", "PATH"):
        if name in os.environ:
            env[name] = os.environ[name]
    p = subprocess.run([WINE, program or GAME] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    err = p.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
    return p.returncode, err


class Names(unittest.TestCase):
    def setUp(self):
        if not GAME or not os.path.exists(GAME):
            self.skipTest("no quendrax.exe (QUENDRAX_WINDOWS_GAME)")
        if not shutil.which(WINE):
            self.skipTest("no Wine")
        self.base = tempfile.mkdtemp(prefix="quendrax-names-")
        self.addCleanup(shutil.rmtree, self.base, ignore_errors=True)

    def cases(self):
        """Each name as a path from the base folder and as a name in its own folder: (what, how, cwd,
        the name given, the file on disk)."""
        for what, folder, name in NAMES:
            os.makedirs(os.path.join(self.base, folder), exist_ok=True)
            on_disk = os.path.join(self.base, folder, name)
            yield what, "path", self.base, folder + "/" + name, on_disk
            yield what, "working folder", os.path.join(self.base, folder), name, on_disk

    def skip_for_wine(self, err):
        if err.startswith(WINE_NO_FOLDER):
            self.skipTest("Wine 8 starts no program in a working folder over 260 characters long: "
                          + err.split("\n")[0][:100])

    def test_a_replay_file_is_opened_by_its_name(self):
        for what, how, cwd, given, on_disk in self.cases():
            with self.subTest(what=what, how=how):
                with open(on_disk, "w") as f:
                    f.write("not a recording\n")
                status, err = run(["--replay", given], cwd)
                self.skip_for_wine(err)
                # Read, and refused at its first line: the file was found by its name.
                self.assertEqual((status, err.split(": ")[:2]), (2, ["quendrax", shown(given) + ":1"]), err)
                os.remove(on_disk)
                status, err = run(["--replay", given], cwd)
                self.assertEqual((status, err), (2, "quendrax: %s: cannot be read: No such file or directory\n" % shown(given)))

    def test_the_driver_opens_a_replay_file_by_its_name(self):
        if not SIM or not os.path.exists(SIM):
            self.skipTest("no quendrax-sim.exe (QUENDRAX_WINDOWS_SIM)")
        for what, how, cwd, given, on_disk in self.cases():
            with self.subTest(what=what, how=how):
                with open(on_disk, "w") as f:
                    f.write("not a recording\n")
                status, err = run(["--replay", given], cwd, SIM)
                self.skip_for_wine(err)
                self.assertEqual((status, err.split(": ")[:2]), (2, ["quendrax-sim", shown(given) + ":1"]), err)
                os.remove(on_disk)

    def game(self, cwd, target):
        """The game in a tmux pane (it opens its console before it looks at the record file), recording
        into target, its standard error kept in the file 'said' beside the test's folders."""
        said = os.path.join(self.base, "said")
        # The pane keeps the exit status in its working folder, which rows share: none left from before.
        for old in (said, os.path.join(cwd, ".exit-status")):
            if os.path.exists(old):
                os.remove(old)
        command = "sh -c %s" % harness.shell_quote("%s %s --seed 21 --record %s 2> %s" % (
            harness.shell_quote(WINE), harness.shell_quote(GAME), harness.shell_quote(target),
            harness.shell_quote(said)))
        pane = harness.Pane(env=wine_env(), command=command, cwd=cwd)
        self.addCleanup(pane.close)
        return pane, said

    def test_a_record_file_is_found_and_made_under_its_name(self):
        for what, how, cwd, given, on_disk in self.cases():
            with self.subTest(what=what, how=how):
                if len(cwd) > 260:
                    # Started in the Windows folder, the game finds no file and waits at its title.
                    self.skipTest("Wine 8 starts no program in a working folder over 260 characters long")
                # Found: a file under the name that is no recording is refused, untouched.
                with open(on_disk, "w") as f:
                    f.write("not a recording\n")
                pane, said = self.game(cwd, given)
                status = pane.exit_status(timeout=30)
                with open(said, "rb") as f:
                    err = f.read().decode("utf-8", "replace").replace("\r\n", "\n")
                self.skip_for_wine(err)
                self.assertEqual((status, err), (1, "quendrax: cannot write %s: it holds something other than "
                                                     "a recording\n" % shown(given)))
                os.remove(on_disk)
                if (what, how) != ("Cyrillic", "path"):
                    continue
                # Made: a game played and ended writes the recording under the exact name.
                pane, said = self.game(cwd, given)
                play_and_end(pane)
                self.assertEqual(pane.exit_status(timeout=30), 0)
                with open(on_disk, "rb") as f:
                    self.assertTrue(f.read().startswith(b"quendrax-recording "), on_disk)
                self.assertEqual([n for n in os.listdir(os.path.dirname(on_disk)) if n.endswith(".quendrax")
                                  or ".quendrax." in n], [os.path.basename(on_disk)])
                os.remove(on_disk)


if __name__ == "__main__":
    unittest.main(verbosity=2)
