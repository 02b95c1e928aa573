"""The level screen and the winner screen as the curses console draws them, and a whole game won in the
real terminal: every level screen on the way, the winner's store, exit status 0 and the terminal given
back. The won game runs a test build of the game whose clock's first reading, the seed, is known, with
keys planned for that field by the path-walking planner on the headless driver."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

from harness import Pane, cells, shell_quote
from terminal_pane import poll, read, sane_modes, shell_pane, tmux_flags

SCREEN_PROBE = os.environ.get("QUENDRAX_SCREEN_PROBE", "")
SEEDED_GAME = os.environ.get("QUENDRAX_SEEDED", "")
SIM = os.environ.get("QUENDRAX_SIM", "")
WALK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "walk.py")

RED = 1  # the game's red as a terminal colour
# Each terminal with how it shows a bold red: the bright colour where it has 16, else red with bold.
TERMS = [("xterm-256color", RED + 8), ("screen", RED)]
WON_SEED = 21


def le32(value):
    return (value & 0xFFFFFFFF).to_bytes(4, "little")


def save_bytes(directory):
    path = os.path.join(directory, "save.dat")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


class ScreenCheck:
    def expect_screen(self, pane, lines, fg):
        """The pane comes to hold exactly these (row, column, text) lines and nothing else (it is polled,
        so a screen still being drawn is not misread), each character bold on black in terminal colour fg."""
        wanted = [""] * 25
        for row, column, text in lines:
            wanted[row] = " " * column + text
        pane.wait_for(lambda s: [line.rstrip() for line in (s.split("\n") + [""] * 25)[:25]] == wanted,
                      5, "the lines %r" % lines)
        rows = cells(pane)
        for row, column, text in lines:
            for ch, cfg, cbg, bold, _acs in rows[row][column:column + len(text)]:
                self.assertEqual((cfg, cbg, bold), (fg, 0, True), "%r of %r on row %d" % (ch, text, row))

    def level_lines(self, level, score):
        text = "LEVEL %d" % level
        return [(11, 40 - len(text) // 2, text), (14, 35, "SCORE: %d" % score)]

    def winner_lines(self, score):
        text = "SCORE: %d" % score
        return [(10, 31, "YOU ARE A WINNER!!!"), (12, 40 - len(text) // 2, text)]


class Screens(ScreenCheck, unittest.TestCase):
    def probe(self, term, directory, *args):
        pane = Pane(term=term, cwd=directory, command=" ".join(shell_quote(a) for a in (SCREEN_PROBE,) + args))
        self.addCleanup(pane.close)
        return pane

    def test_level_screen_pins_the_score_and_centres_the_level(self):
        cases = [(2, 4922), (6, 123456), (3, -5)]
        for term, red in TERMS:
            for level, score in cases:
                with self.subTest(term=term, level=level, score=score), tempfile.TemporaryDirectory() as d:
                    pane = self.probe(term, d, "level", str(level), str(score))
                    pane.wait_text("SCORE: %d" % score)
                    self.expect_screen(pane, self.level_lines(level, score), red)
                    time.sleep(0.1)
                    self.assertFalse(os.path.exists(pane.status_file), "the screen did not wait for its key")
                    pane.literal("k")
                    self.assertEqual(pane.exit_status(), 0)

    def test_winner_screen_stores_only_a_better_score_before_its_text(self):
        # (score, high score, the file once the text shows)
        cases = [(79609, 100, le32(79609)), (5000, 5000, None), (5000, 6000, None), (-5, -6, le32(-5))]
        for term, red in TERMS:
            for score, high, stored in cases:
                with self.subTest(term=term, score=score, high=high), tempfile.TemporaryDirectory() as d:
                    pane = self.probe(term, d, "winner", str(score), str(high))
                    pane.wait_text("SCORE: %d" % score)
                    self.assertEqual(save_bytes(d), stored)
                    self.expect_screen(pane, self.winner_lines(score), red)
                    pane.literal("w")
                    self.assertEqual(pane.exit_status(), 0)
                    self.assertEqual(save_bytes(d), stored, "the key stores nothing more")


def plan_won_game(seed):
    """Keys that win all five levels from seed, one a frame, as the planner finds them on the headless
    driver; returned split by level, with the score each level was won with."""
    keys = subprocess.run([sys.executable, WALK, SIM, "5", "--seed", str(seed)], stdout=subprocess.PIPE,
                          check=True, text=True).stdout.strip()
    trace = subprocess.run([SIM, "--seed", str(seed), "--frames", str(len(keys)), "--keys", keys, "--trace"],
                           stdout=subprocess.PIPE, check=True, text=True).stdout.splitlines()
    frames = [line.split() for line in trace if line.startswith("frame ")]
    if "outcome completed" not in trace:
        raise AssertionError("the planner found no way through all five levels from seed %d" % seed)
    levels = []  # (keys of the level, score on its winning frame)
    start = 0
    for i, f in enumerate(frames):
        if i + 1 == len(frames) or frames[i + 1][3] != f[3]:
            levels.append((keys[start:i + 1], int(f[7])))
            start = i + 1
    return levels


class WonGame(ScreenCheck, unittest.TestCase):
    def test_a_won_game_shows_every_level_screen_and_the_winner_then_ends_with_status_0(self):
        levels = plan_won_game(WON_SEED)
        with tempfile.TemporaryDirectory() as cwd:
            game = "env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color QUENDRAX_SEED=%d %s" % (
                WON_SEED, shell_quote(SEEDED_GAME))
            script = "cd %s; %s; echo $? > status; stty -a > stty.txt; sleep 3600" % (shell_quote(cwd), game)
            with shell_pane(script) as pane:
                pane.wait_text("HIGHSCORE: 0")
                # A text screen takes the first key waiting and each frame one more, so a level's keys
                # sent in one go with the screen's key before them reach the frames they were planned for.
                screen_key = "x"
                for number, (keys, score) in enumerate(levels, start=2):
                    pane.literal(screen_key + keys)
                    pane.wait_text("LEVEL %d" % number, timeout=30)
                    self.expect_screen(pane, self.level_lines(number, score), RED + 8)
                    screen_key = "k"
                final = levels[-1][1]
                pane.literal(screen_key)
                pane.wait_text("YOU ARE A WINNER!!!")
                self.assertEqual(save_bytes(cwd), le32(final), "stored before the winner's text")
                self.expect_screen(pane, self.winner_lines(final), RED + 8)
                pane.literal("w")
                status = int(poll(lambda: os.path.exists(os.path.join(cwd, "stty.txt")) and
                                  read(os.path.join(cwd, "status")).strip(), 10, "the game to end"))
                self.assertEqual(status, 0)
                time.sleep(0.05)
                sane_modes(self, read(os.path.join(cwd, "stty.txt")), "a won game")
                self.assertEqual(tmux_flags(pane), {"alternate": 0, "cursor": 1, "keypad": 0, "cursor_keys": 0})
                self.assertEqual(save_bytes(cwd), le32(final))


if __name__ == "__main__":
    unittest.main()
