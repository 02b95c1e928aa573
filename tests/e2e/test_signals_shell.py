"""Signals and stops under bash with job control in tmux, as a player meets them: kill ends a stopped game
at once, a resize while stopped is seen on return, only Enter, Space and Esc dismiss the alert, and Ctrl-Z
under a wrapper script leaves the prompt whole."""
import os
import shutil
import tempfile
import time
import unittest

from harness import GAME, game_in_shell, shell_quote


class InAShell(unittest.TestCase):
    """Under bash with job control in tmux, as a player meets it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quendrax-shell-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def shell(self):
        pane = game_in_shell(self.dir, "ESCDELAY=25")
        self.addCleanup(pane.close)
        pane.wait_text("HIGHSCORE")
        return pane

    def test_kill_ends_a_stopped_game_at_once(self):
        # The shell continues a stopped job after SIGTERM and SIGHUP; SIGINT waits for `fg`, and then
        # ends the game before it takes the terminal again (and the shell drops the rest of the line).
        for how, then, said in (("kill %1", "sleep 0.5; jobs", "Terminated"),
                                ("kill -HUP %1", "sleep 0.5; jobs", "Hangup"),
                                ("kill -INT %1", "fg\recho status=$?", "status=130")):
            with self.subTest(how):
                pane = self.shell()
                pane.keys("C-z")
                pane.wait_text("Stopped", 5)
                # The shell's own words end each command's output: typed, they read otherwise.
                pane.literal("%s; %s; echo done-$((6*7))" % (how, then))
                pane.keys("Enter")
                pane.wait_text("done-42", 5)
                screen = pane.screen()
                self.assertNotIn("Stopped (tty output)", screen)
                self.assertNotIn("HIGHSCORE", screen)
                self.assertEqual(screen.count("Stopped"), 1, screen)
                self.assertIn(said, screen)
                pane.literal("stty -a | grep -o -- '-\\?icanon' ; echo modes-$((6*7))")
                pane.keys("Enter")
                pane.wait_text("modes-42", 5)
                self.assertNotIn("-icanon", pane.screen())
                pane.close()

    def test_a_resize_while_stopped_is_seen_on_return(self):
        pane = self.shell()
        pane.keys("C-z")
        pane.wait_text("Stopped", 5)
        pane.tmux("resize-window", "-t", "game", "-x", "60", "-y", "20")
        time.sleep(0.2)
        pane.literal("fg")
        pane.keys("Enter")
        pane.wait_for(lambda s: "HIGHSCORE" not in s and "80" in s and "25" in s, 5, "the size notice")
        pane.tmux("resize-window", "-t", "game", "-x", "80", "-y", "25")
        pane.wait_text("HIGHSCORE", 5)

    def test_only_enter_space_and_esc_dismiss_the_alert(self):
        os.mkdir(os.path.join(self.dir, "save.dat"))
        pane = self.shell()
        pane.literal("x")
        time.sleep(0.3)
        pane.keys("Escape")
        pane.wait_text("< OK >", 5)
        reports = ["\x1b[I", "\x1b[O", "\x1b[<0;10;10M", "\x1b[<0;10;10m", "\x1b[M !!", "\x1b[25~", "\x1bx",
                   "a", "\x1b[1;5A"]
        for report in reports:
            pane.literal(report)
            time.sleep(0.15)
            self.assertIn("< OK >", pane.screen(), "dismissed by %r" % report)
        for key in ("Enter", "Space", "Escape"):
            with self.subTest(key):
                pane.keys(key)
                pane.wait_for(lambda s: "< OK >" not in s, 5, "the alert to go")
                pane.wait_text("GAME OVER")
                pane.literal("x")
                pane.wait_for(lambda s: s.rstrip().endswith("$"), 5, "the shell")
                pane.literal(shell_quote(GAME))
                pane.keys("Enter")
                pane.wait_text("HIGHSCORE", 5)
                pane.literal("x")
                time.sleep(0.3)
                pane.keys("Escape")
                pane.wait_text("< OK >", 5)

    def test_ctrl_z_under_a_wrapper_script_leaves_the_prompt_whole(self):
        pane = game_in_shell(self.dir, "ESCDELAY=25")
        self.addCleanup(pane.close)
        pane.wait_text("HIGHSCORE")
        pane.keys("C-c")
        pane.wait_for(lambda s: s.rstrip().endswith("$"), 5, "the shell")
        pane.literal("clear; (%s; echo done)" % shell_quote(GAME))
        pane.keys("Enter")
        for _ in range(3):
            pane.wait_text("HIGHSCORE", 5)
            pane.keys("C-z")
            pane.wait_text("Stopped", 5)
            time.sleep(0.3)
            lines = [line for line in pane.screen().split("\n") if line.strip()]
            self.assertTrue(lines[-1].startswith("$"), "the prompt stands last:\n" + "\n".join(lines))
            # The shell's report of the stop stands above it (on two lines where the command is long).
            self.assertTrue(any("Stopped" in line for line in lines[-3:-1]), "\n".join(lines))
            pane.literal("clear; fg")
            pane.keys("Enter")
        pane.wait_text("HIGHSCORE", 5)
        pane.literal("x")
        time.sleep(0.3)
        pane.keys("Escape")
        pane.wait_text("GAME OVER", 5)
        pane.literal("x")
        pane.wait_text("done", 5)


if __name__ == "__main__":
    unittest.main()
