"""A game recorded in the real terminal with keys at a player's pace, then checked and watched: the
headless driver's replay of the file ends with the score the GAME OVER screen showed, and the game's own
replay in another pane ends on the same GAME OVER screen, with the watch line under it. A recording
survives Ctrl-C and a kill that cannot be caught, and replays up to where it stops."""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from harness import GAME, Pane, shell_quote
from terminal_pane import game_pids, poll, read, shell_pane

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "replay"))
from recording_keys import read_recording  # noqa: E402

SIM = os.environ.get("QUENDRAX_SIM", "")
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings")


def record_command(path, seed=None):
    seed_option = " --seed %d" % seed if seed is not None else ""
    return "%s%s --record %s" % (shell_quote(GAME), seed_option, shell_quote(path))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def title(pane):
    return pane.tmux("display-message", "-p", "-t", "game", "#{pane_title}").strip()


def kill_game(sid):
    """Kills every game process of the pane's session with SIGKILL, as a crash or `kill -9` would."""
    for pid in game_pids(sid):
        os.kill(pid, signal.SIGKILL)


def replay_state(path):
    p = subprocess.run([SIM, "--replay", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       timeout=60)
    state = dict(line.split(" ", 1) for line in p.stdout.splitlines()[:8])
    return p, state


class RecordedInTheTerminal(unittest.TestCase):
    def test_a_recorded_game_replays_in_the_driver_and_in_the_terminal_to_the_same_end(self):
        # Seed 21's field, where the first steps of walk.py's path (nine times 9) stay clear of mines.
        with Pane(command=record_command("game.quendrax", seed=21)) as played:
            path = os.path.join(played.cwd, "game.quendrax")
            played.wait_text("HIGHSCORE:")
            played.literal("x")
            time.sleep(0.3)
            # Steps at a player's pace, keypad keys among them, then Esc.
            for i in range(9):
                if i % 3 == 2:
                    played.keys("KP9")
                else:
                    played.literal("9")
                time.sleep(0.07 + 0.05 * (i % 3))
            played.keys("Escape")
            over = played.wait_text("GAME OVER", timeout=10)
            score = re.search(r"SCORE: (-?\d+)", over).group(1)
            over_lines = over.split("\n")[:25]
            played.literal("w")
            self.assertEqual(played.exit_status(), 0)

            p, state = replay_state(path)
            self.assertEqual((p.returncode, p.stderr), (0, ""))
            self.assertEqual(state["outcome"], "lost")
            self.assertEqual(state["score"], score)
            with open(path) as f:
                self.assertRegex(f.read().splitlines()[-1], r"^end frames %s outcome lost level 1 score %s$" % (
                    state["frames"], score))

            save = os.path.join(played.cwd, "save.dat")
            stored = (os.stat(save).st_mtime_ns, read_bytes(save))
            with Pane(height=26, cwd=played.cwd,
                      command="%s --replay %s" % (shell_quote(GAME), shell_quote(path))) as watched:
                first = watched.wait_text("QUENDRAX replay 1x")
                self.assertIn("HIGHSCORE: 0", first, "a replay does not read the score file")
                self.assertEqual(title(watched), "QUENDRAX replay 1x")
                # The watcher's keys: pause, a step, on again at twice the speed.
                watched.literal(" ")
                poll(lambda: title(watched) == "QUENDRAX replay 1x, paused", 5, "the pause in the title")
                watched.literal(".")
                watched.literal(" +")
                poll(lambda: title(watched) == "QUENDRAX replay 2x", 5, "the speed in the title")
                shown = watched.wait_text("GAME OVER", timeout=30)
                self.assertEqual(shown.split("\n")[:25], over_lines)
                watched.wait_for(lambda s: s.split("\n")[25].startswith("QUENDRAX replay 2x, the end: any key"),
                                 5, "the watch line at the end")
                watched.literal("x")
                self.assertEqual(watched.exit_status(), 0)
                self.assertFalse(title(watched).startswith("QUENDRAX"), "the title is given back")
            self.assertEqual((os.stat(save).st_mtime_ns, read_bytes(save)), stored, "a replay leaves save.dat")

    def test_keys_at_10_to_300_ms_gaps_replay_to_the_score_shown(self):
        # The game sleeps between the screen's changes and steps the keyless frames ahead: keys that come
        # while it sleeps, close together or far apart, each land on a frame the recording keeps, and the
        # driver's replay of it reaches the score the screen showed. Seed 21's walk to the goal (the
        # first twenty of its steps stay clear of mines), then Esc.
        gaps = (0.01, 0.3, 0.05, 0.12, 0.02, 0.2, 0.08, 0.011, 0.15, 0.03, 0.25, 0.013, 0.07, 0.3, 0.04,
                0.017, 0.1, 0.06, 0.29, 0.01)
        with Pane(command=record_command("gaps.quendrax", seed=21)) as played:
            path = os.path.join(played.cwd, "gaps.quendrax")
            played.wait_text("HIGHSCORE:")
            played.literal("x")
            time.sleep(0.2)
            for key, gap in zip("99999999999996666663", gaps):
                played.literal(key)
                time.sleep(gap)
            played.keys("Escape")
            over = played.wait_text("GAME OVER", timeout=10)
            score = re.search(r"SCORE: (-?\d+)", over).group(1)
            played.literal("w")
            self.assertEqual(played.exit_status(), 0)
            p, state = replay_state(path)
            self.assertEqual((p.returncode, p.stderr), (0, ""))
            self.assertEqual((state["outcome"], state["score"]), ("lost", score))
            keys = read_recording(path)[1]
            self.assertEqual(sum(1 for k in keys if k != "_"), 21, "every key on a frame of its own")

    def test_a_recording_survives_ctrl_c_a_closed_window_and_a_kill(self):
        for how in ("ctrl-c", "a closed window", "kill -9"):
            with self.subTest(how=how), tempfile.TemporaryDirectory() as cwd:
                path = os.path.join(cwd, "game.quendrax")
                script = "trap : INT QUIT; cd %s; env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color %s; " \
                         "echo $? > status; sleep 3600" % (shell_quote(cwd), record_command(path, seed=5))
                pane = shell_pane(script)
                sid = pane.pane_pid()
                try:
                    pane.wait_text("HIGHSCORE:")
                    pane.literal("x")
                    time.sleep(2.6)
                    if how == "ctrl-c":
                        pane.keys("C-c")
                        status = int(poll(lambda: os.path.exists(os.path.join(cwd, "status")) and
                                          read(os.path.join(cwd, "status")).strip(), 5, "the game to end"))
                        self.assertEqual(status, 128 + signal.SIGINT)
                    elif how == "a closed window":
                        pane.tmux("kill-pane", "-t", "game", check=False)
                    else:
                        kill_game(sid)
                    poll(lambda: not game_pids(sid), 5, "the game to end")
                finally:
                    pane.close()
                    kill_game(sid)
                p, state = replay_state(path)
                self.assertEqual((p.returncode, p.stderr), (0, ""), how)
                frames = int(state["frames"])
                # Played for about 2.6 s: a caught end keeps every frame, a kill all but the last second.
                self.assertGreaterEqual(frames, 200 if how != "kill -9" else 100, state)
                self.assertEqual(state["outcome"], "playing")

    def test_a_kill_on_a_text_screen_keeps_the_seed_and_every_level_won(self):
        # Seed 21's first level is won by the golden recording's first 79 keys, read one a frame.
        level1 = read_recording(os.path.join(GOLDEN, "won-seed21.quendrax"))[1][:79]
        for where, keys, shown, frames, level in (("the title", "", "HIGHSCORE:", 0, 1),
                                                  ("the screen after a won level", "x" + level1, "LEVEL 2", 79, 2)):
            with self.subTest(where=where), tempfile.TemporaryDirectory() as cwd:
                path = os.path.join(cwd, "game.quendrax")
                pane = shell_pane("cd %s; exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color %s"
                                  % (shell_quote(cwd), record_command(path, seed=21)))
                sid = pane.pane_pid()
                try:
                    pane.wait_text("HIGHSCORE:")
                    if keys:
                        pane.literal(keys)
                    pane.wait_text(shown)
                    time.sleep(0.3)
                    kill_game(sid)
                    poll(lambda: not game_pids(sid), 5, "the game to end")
                finally:
                    pane.close()
                    kill_game(sid)
                with open(path) as f:
                    self.assertEqual(f.read().splitlines()[1], "seed 21", where)
                p, state = replay_state(path)
                self.assertEqual((p.returncode, p.stderr), (0, ""), where)
                self.assertEqual((int(state["frames"]), int(state["level"])), (frames, level), where)


if __name__ == "__main__":
    unittest.main()
