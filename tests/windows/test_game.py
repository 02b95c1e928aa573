#!/usr/bin/env python3
"""The Windows game under Wine in a tmux pane, as a player plays it: the title with its high score, the
player stepped by the keypad, the arrows, the page keys and letters, the size notice on a console too
small, Esc to GAME OVER, the score written, exit status 0 and the terminal's modes and cursor as before,
and the same after Ctrl-C in play.

Wine's console in a terminal reads the terminal's size once, at its start, and never sees a resize:
the notice is shown for a pane that is too small from the start. The keypad with NumLock off sends the
same bytes as the keys of the same name beside it, so in a terminal the two cannot be told apart; the
key table's own test tells them apart by their key events (tests/windows_keymap_test.cpp).

Environment: QUENDRAX_WINE, QUENDRAX_WINDOWS_GAME, WINEPREFIX (a prefix made by prefix.py)."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

WINE = os.environ.get("QUENDRAX_WINE", "wine")
GAME = os.environ.get("QUENDRAX_WINDOWS_GAME", "")
BLUE = 4  # the terminal's colour number of the player's face
GREEN = 2  # the wanderers'

# Each key and the step it makes: (dx, dy). The keypad with NumLock on types digits; its keys without
# NumLock, as a terminal sends them, are the arrows, Home and End (as xterm sends them) and the page keys.
STEPS = [
    ("KP6", (1, 0)), ("KP3", (1, 1)), ("KP9", (1, -1)), ("KP2", (0, 1)), ("KP8", (0, -1)),
    ("KP4", (-1, 0)), ("KP1", (-1, 1)), ("KP7", (-1, -1)),
    ("Right", (1, 0)), ("Down", (0, 1)), ("Up", (0, -1)), ("Left", (-1, 0)),
    ("NPage", (1, 1)), ("PPage", (1, -1)), ("\x1b[F", (-1, 1)), ("\x1b[H", (-1, -1)),
    ("d", (1, 0)), ("c", (1, 1)), ("e", (1, -1)), ("x", (0, 1)), ("w", (0, -1)),
    ("a", (-1, 0)), ("z", (-1, 1)), ("q", (-1, -1)),
]
FIELD_COLUMNS, FIELD_ROWS = 80, 25


def wine_env():
    env = {"LANG": "C.UTF-8", "WINEDEBUG": "-all"}
    for name in ("WINEPREFIX", "HOME"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def game_command(options=""):
    # The terminal's modes noted before the game and after it, by the shell that starts it.
    return "sh -c %s" % harness.shell_quote("stty -g > modes-before; %s %s %s; status=$?; stty -g > modes-after; exit $status" % (
        harness.shell_quote(WINE), harness.shell_quote(GAME), options))


def play_and_end(pane):
    """From the title: a game begun, given up by Esc a moment later, and GAME OVER left."""
    pane.wait_text("HIGHSCORE:", timeout=30)
    pane.keys("Space")
    time.sleep(0.5)
    pane.keys("Escape")
    pane.wait_text("GAME OVER", timeout=10)
    pane.keys("Space")


def game_pid(pane):
    """The process that runs quendrax.exe under the pane's shell."""
    found = subprocess.run(["ps", "-eo", "pid=,ppid=,args="], stdout=subprocess.PIPE, text=True, check=True).stdout
    processes = [line.split(None, 2) for line in found.splitlines() if len(line.split(None, 2)) == 3]
    ours = {pane.pane_pid()}
    for _ in range(8):  # the pane's shell, env, the game's shell, the game: a few generations down
        ours |= {int(pid) for pid, ppid, _ in processes if int(ppid) in ours}
    for pid, _, args in processes:
        if int(pid) in ours and args.split()[0].endswith("quendrax.exe"):
            return int(pid)
    raise AssertionError("no quendrax.exe process under the pane:\n%s" % found)


def press(pane, key):
    if len(key) == 1 or key.startswith("\x1b"):
        pane.literal(key)
    else:
        pane.keys(key)


def player(pane):
    """(x, y) of the player's face, the blue one, or None."""
    for y, row in enumerate(harness.cells(pane)):
        for x, cell in enumerate(row):
            if cell[0] == "\u263b" and cell[1] in (BLUE, BLUE + 8):
                return x, y
    return None


def blank(lines, x, y):
    return 0 <= x < FIELD_COLUMNS - 1 and 0 <= y < FIELD_ROWS and y < len(lines) and x < len(lines[y]) and lines[y][x] == " "


class WindowsGame(unittest.TestCase):
    def setUp(self):
        if not GAME or not os.path.exists(GAME):
            self.skipTest("no quendrax.exe at %r" % GAME)

    def start(self, width=80, height=25):
        pane = harness.Pane(width=width, height=height, env=wine_env(), command=game_command())
        self.addCleanup(pane.close)
        return pane

    def step_all(self, pane, waiting):
        """Presses each key of waiting (which it empties as it goes) once its step leads onto a blank cell;
        returns what went wrong, or None when the player was killed first (a wanderer set off a mine
        nearby). A key whose step is blocked now waits while the player moves on by another key's safe
        step; a key that left the player where it was (a wanderer may take the cell at that moment) is
        tried once more."""
        problems, retried = [], set()
        deadline = time.time() + 40
        while waiting and time.time() < deadline:
            at = player(pane)
            if at is None:
                return None
            lines = pane.lines()
            ready = [k for k in waiting if blank(lines, at[0] + k[1][0], at[1] + k[1][1])]
            if not ready:
                moves = [k for k in STEPS if blank(lines, at[0] + k[1][0], at[1] + k[1][1])]
                if not moves:
                    return None
                press(pane, moves[0][0])
                self.wait_moved(pane, at)
                continue
            key, (dx, dy) = ready[0]
            waiting.remove(ready[0])
            press(pane, key)
            want = (at[0] + dx, at[1] + dy)
            got = self.wait_moved(pane, at)
            if got == want:
                continue
            if got is None:
                waiting.append((key, (dx, dy)))
                return None
            if got == at and key not in retried:
                retried.add(key)
                waiting.append((key, (dx, dy)))
                continue
            problems.append("%r stepped from %s to %s, not %s" % (key, at, got, want))
        problems += ["%r was never tried: its step stayed blocked" % (k,) for k, _ in waiting]
        return problems

    def wait_moved(self, pane, at, timeout=1.0):
        deadline = time.time() + timeout
        now = at
        while time.time() < deadline:
            now = player(pane)
            if now is not None and now != at:
                return now
            time.sleep(0.02)
        return now

    def test_a_game_played_with_every_kind_of_key(self):
        directory = tempfile.mkdtemp(prefix="quendrax-windows-")
        self.addCleanup(shutil.rmtree, directory, True)
        with open(os.path.join(directory, "save.dat"), "wb") as f:
            f.write(bytes([50, 0, 0, 0]))
        pane = harness.Pane(env=wine_env(), command=game_command(), cwd=directory)
        self.addCleanup(pane.close)
        started = time.time()
        pane.wait_text("HIGHSCORE: 50", timeout=30)
        print("time to the title under Wine: %.2f s" % (time.time() - started))
        pane.wait_text("QUENDRAX")  # Wine's console may bring a screen to the terminal in pieces
        pane.keys("Space")
        pane.wait_for(lambda s: "HIGHSCORE" not in s and player(pane) is not None, timeout=10, what="play")
        waiting = list(STEPS)
        for game in range(3):
            problems = self.step_all(pane, waiting)
            if problems is not None:
                break
            # Killed: that game ends, and the keys not yet seen are tried in the next.
            pane.wait_text("GAME OVER", timeout=10)
            pane.keys("Space")
            self.assertEqual(pane.exit_status(timeout=20), 0)
            pane.close()
            os.remove(pane.status_file)
            with open(os.path.join(directory, "save.dat"), "wb") as f:
                f.write(bytes([50, 0, 0, 0]))
            pane = harness.Pane(env=wine_env(), command=game_command(), cwd=directory)
            self.addCleanup(pane.close)
            pane.wait_text("HIGHSCORE: 50", timeout=30)
            pane.keys("Space")
            pane.wait_for(lambda s: "HIGHSCORE" not in s and player(pane) is not None, timeout=10, what="play")
        self.assertEqual(problems, [], "the player was killed in every game" if problems is None else "")
        pane.keys("Escape")
        pane.wait_text("GAME OVER", timeout=10)
        pane.wait_text("SCORE: 100")
        pane.keys("Space")
        self.assertEqual(pane.exit_status(timeout=20), 0)
        with open(os.path.join(directory, "save.dat"), "rb") as f:
            self.assertEqual(f.read(), bytes([100, 0, 0, 0]))
        # The terminal as before: its modes, and the cursor shown. (Wine's console does not draw the
        # player's screen buffer again once the game's is given up: the pane keeps the last screen.)
        with open(os.path.join(directory, "modes-before")) as before, open(os.path.join(directory, "modes-after")) as after:
            self.assertEqual(before.read(), after.read())
        self.assertEqual(pane.tmux("display-message", "-p", "-t", "game", "#{cursor_flag}").strip(), "1")

    def test_the_shapes_look_in_the_console(self):
        # The wanderers' club in green, and the player's blue face the only face.
        pane = harness.Pane(env=wine_env(), command=game_command("--look shapes"))
        self.addCleanup(pane.close)
        pane.wait_text("HIGHSCORE", timeout=30)
        pane.wait_text("QUENDRAX")
        pane.keys("Space")
        pane.wait_for(lambda s: "HIGHSCORE" not in s and "\u2663" in s, timeout=10, what="play with shapes")
        looks = {(cell[0], cell[1]) for row in harness.cells(pane)[:FIELD_ROWS] for cell in row}
        self.assertIn(("\u2663", GREEN), looks)
        self.assertTrue({look for look in looks if look[0] == "\u263b"} <= {("\u263b", BLUE), ("\u263b", BLUE + 8)},
                        looks)

    def test_ctrl_c_in_play_gives_the_console_back(self):
        directory = tempfile.mkdtemp(prefix="quendrax-windows-")
        self.addCleanup(shutil.rmtree, directory, True)
        pane = harness.Pane(env=wine_env(), command=game_command(), cwd=directory)
        self.addCleanup(pane.close)
        pane.wait_text("HIGHSCORE: 0", timeout=30)
        pane.keys("Space")
        pane.wait_for(lambda s: "HIGHSCORE" not in s and player(pane) is not None, timeout=10, what="play")
        time.sleep(0.3)
        # Ctrl-C as Wine has it from the terminal: SIGINT, which it turns into the console's Ctrl-C event.
        # Sent to the game alone: the pane's own shell would end on it too and not say how the game ended.
        os.kill(game_pid(pane), signal.SIGINT)
        # The status of a program Ctrl-C ends, 0xC000013A, of which a POSIX shell sees the low byte.
        self.assertEqual(pane.exit_status(timeout=20), 0x3A)
        with open(os.path.join(directory, "modes-before")) as before, open(os.path.join(directory, "modes-after")) as after:
            self.assertEqual(before.read(), after.read())
        self.assertEqual(pane.tmux("display-message", "-p", "-t", "game", "#{cursor_flag}").strip(), "1")

    def test_a_console_too_small_gives_the_notice(self):
        pane = self.start(width=60, height=20)
        pane.wait_text("QUENDRAX needs 80 x 25 cells;", timeout=30)
        pane.wait_text("this terminal has 60 x 20.")
        pane.keys("Space")  # plays on, clipped: the title
        pane.wait_text("HIGHSCORE: 0", timeout=10)
        pane.keys("Space")
        pane.wait_for(lambda s: "HIGHSCORE" not in s, timeout=10, what="play")
        pane.keys("Escape")
        pane.wait_text("GAME OVER", timeout=10)
        pane.keys("Space")
        self.assertEqual(pane.exit_status(timeout=20), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
