"""The terminal itself, through the game in tmux: the size notice until the terminal is large enough,
the terminal given back on every way out (Ctrl-Z and fg among them), and no usable terminal refused on
one clear line."""
import fcntl
import os
import pty
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from harness import GAME, cells, game_in_shell, shell_quote
from terminal_pane import (ANSI_OF, FACE, MINE, WHITE, enter_play, game_command, game_pids, in_play, poll, read,
                           sane_modes, shell_pane, start_game, tmux_flags)

def held_in_a_write(pid):
    """The game has gone quiet: asleep and woken by nothing for a fifth of a second. In play, where each
    frame sleeps a few milliseconds, only a write the terminal holds keeps it so."""
    def sample():
        with open("/proc/%d/status" % pid) as f:
            fields = dict(line.split(":\t", 1) for line in f.read().splitlines() if ":\t" in line)
        return fields["State"].startswith("S"), fields["voluntary_ctxt_switches"].strip()

    asleep, switches = sample()
    time.sleep(0.2)
    asleep_after, switches_after = sample()
    return asleep and asleep_after and switches == switches_after


def waiting_input(fd):
    """How many bytes of input the terminal holds for whoever reads it next."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


class SizeNotice(unittest.TestCase):
    def test_a_small_terminal_gets_the_notice_until_it_is_enlarged(self):
        for width, height in [(80, 24), (40, 15)]:
            with self.subTest(size=(width, height)), start_game(width=width, height=height) as pane:
                text = pane.wait_text("this terminal has %d x %d" % (width, height))
                self.assertIn("80 x 25", text)
                pane.tmux("resize-window", "-t", "game", "-x", "80", "-y", "25")
                enter_play(pane)

    def test_a_key_plays_on_the_clipped_screen(self):
        with start_game(height=24) as pane:
            pane.wait_text("80 x 24")
            pane.keys("Space")
            pane.wait_text("HIGHSCORE")
            pane.keys("Space")
            pane.wait_for(lambda s: in_play(s.split("\n"), rows=24), 5, "play")

    def test_a_resize_during_play_holds_it_and_then_shows_the_whole_picture(self):
        with start_game() as pane:
            enter_play(pane)
            pane.tmux("resize-window", "-t", "game", "-x", "70", "-y", "20")
            pane.wait_text("this terminal has 70 x 20")
            pane.tmux("resize-window", "-t", "game", "-x", "80", "-y", "25")
            text = pane.wait_for(lambda s: in_play(s.split("\n")) and "terminal" not in s, 3, "play")
            self.assertIn(FACE, text)

    def test_a_text_screen_comes_back_after_the_notice(self):
        with start_game() as pane:
            pane.wait_text("HIGHSCORE")
            pane.tmux("resize-window", "-t", "game", "-x", "50", "-y", "20")
            pane.wait_text("50 x 20")
            pane.tmux("resize-window", "-t", "game", "-x", "80", "-y", "25")
            text = pane.wait_text("HIGHSCORE")
            self.assertNotIn("terminal", text)
            self.assertIn("QUENDRAX", text)


class GivingBack(unittest.TestCase):
    def run_and_end(self, how, end, status_ok):
        with tempfile.TemporaryDirectory() as cwd:
            script = ("trap : INT QUIT; ulimit -c 0; cd %s; %s; echo $? > status; stty -a > stty.txt; "
                      "sleep 3600" % (shell_quote(cwd), game_command()))
            with shell_pane(script) as pane:
                enter_play(pane)
                end(pane)
                status = int(poll(lambda: os.path.exists(os.path.join(cwd, "stty.txt")) and
                                  read(os.path.join(cwd, "status")).strip(), 5, how + " to end"))
                self.assertTrue(status_ok(status), "%s: status %d" % (how, status))
                time.sleep(0.05)
                with open(os.path.join(cwd, "stty.txt")) as f:
                    sane_modes(self, f.read(), how)
                self.assertEqual(tmux_flags(pane), {"alternate": 0, "cursor": 1, "keypad": 0, "cursor_keys": 0},
                                 how)
                self.assertFalse(game_pids(pane.pane_pid()), how)

    def test_the_terminal_is_sane_again_after_every_way_out(self):
        def esc_then_key(pane):
            pane.keys("Escape")
            pane.wait_text("GAME OVER")
            pane.keys("Space")

        def kill_with(sig):
            def send(pane):
                for pid in game_pids(pane.pane_pid()):
                    os.kill(pid, sig)
            return send

        cases = [
            ("a normal end", esc_then_key, lambda s: s == 0),
            ("Ctrl-C", lambda pane: pane.keys("C-c"), lambda s: s == 128 + signal.SIGINT),
            ("the quit key", lambda pane: pane.keys("C-\\"), lambda s: s == 128 + signal.SIGQUIT),
            ("SIGTERM", kill_with(signal.SIGTERM), lambda s: s == 128 + signal.SIGTERM),
            ("SIGHUP", kill_with(signal.SIGHUP), lambda s: s == 128 + signal.SIGHUP),
            # A sanitizer's own report on a crash may end the game with its own status instead.
            ("SIGSEGV", kill_with(signal.SIGSEGV), lambda s: s != 0),
            ("SIGABRT", kill_with(signal.SIGABRT), lambda s: s != 0),
        ]
        for how, end, status_ok in cases:
            with self.subTest(how=how):
                self.run_and_end(how, end, status_ok)

    def test_closing_the_terminal_leaves_no_game_behind(self):
        # Also where hang-ups are ignored (as under nohup): the game sees its terminal gone and ends.
        cases = [("in play", "", True), ("at the title", "", False),
                 ("in play, hang-ups ignored", "trap '' HUP; ", True),
                 ("at the title, hang-ups ignored", "trap '' HUP; ", False)]
        for how, prefix, play in cases:
            with self.subTest(how=how):
                pane = shell_pane(prefix + game_command())
                sid = None
                try:
                    if play:
                        enter_play(pane)
                    else:
                        pane.wait_text("HIGHSCORE")
                    sid = pane.pane_pid()
                    self.assertTrue(game_pids(sid))
                    pane.tmux("kill-pane", "-t", "game", check=False)
                    poll(lambda: not game_pids(sid), 3, "the game to end")
                finally:
                    pane.close()
                    for pid in game_pids(sid) if sid else []:
                        os.kill(pid, signal.SIGKILL)

    def test_ctrl_z_gives_the_terminal_back_and_fg_redraws_the_game(self):
        with tempfile.TemporaryDirectory() as cwd:
            with game_in_shell(cwd) as pane:
                pane.wait_text("HIGHSCORE")

                def suspend_and_resume(times, back):
                    pane.keys("C-z")
                    pane.wait_for(lambda s: s.count("Stopped") >= times, 5, "the game to stop")
                    self.assertEqual(tmux_flags(pane)["alternate"], 0)
                    self.assertEqual(tmux_flags(pane)["cursor"], 1)
                    pane.literal("stty -a > stty.txt; fg")
                    pane.keys("Enter")
                    pane.wait_for(back, 5, "the game to come back")
                    self.assertEqual(tmux_flags(pane)["alternate"], 1)
                    with open(os.path.join(cwd, "stty.txt")) as f:
                        sane_modes(self, f.read(), "Ctrl-Z")
                    return cells(pane)

                # Curses is told nothing of the suspend: the colours it takes as set must really be, so
                # the blanks of a text screen and the white mines of a frame show as they did.
                rows = suspend_and_resume(1, lambda s: "HIGHSCORE" in s and "Stopped" not in s)
                blanks = [c for row in rows[1:] for c in row if c[0] == " "]
                self.assertTrue(blanks and all(c[2] == 0 for c in blanks), "a text screen blank not on black")
                pane.keys("Space")
                pane.wait_for(lambda s: in_play(s.split("\n")), 5, "play")
                rows = suspend_and_resume(2, lambda s: in_play(s.split("\n")))
                self.assertTrue(any(c[0] == FACE for row in rows for c in row))
                blanks = [c for row in rows for c in row[:79] if c[0] == " "]
                self.assertTrue(all(c[2] == 0 for c in blanks), "a blank not on black after coming back")
                mines = [c for row in rows for c in row if c[0] == MINE]
                self.assertTrue(mines and all(c[1:3] == (ANSI_OF[WHITE], 0) for c in mines),
                                "a mine not white on black after coming back")
                pane.keys("Escape")
                pane.wait_text("GAME OVER")
                pane.keys("Space")
                pane.wait_for(lambda s: not in_play(s.split("\n")) and "$" in s, 5, "the shell")


    def test_ctrl_z_stops_the_game_while_it_is_writing_a_frame(self):
        # In play the game writes to the terminal all the time; a Ctrl-Z that comes in the middle of a
        # write must stop it all the same. Holding the terminal's output keeps the game inside its write
        # while the key comes, so the check does not hang on the moment the key happens to land in.
        with tempfile.TemporaryDirectory() as cwd:
            with game_in_shell(cwd) as pane:
                enter_play(pane)
                pid = poll(lambda: game_pids(pane.pane_pid()), 3, "the game")[0]
                tty = os.open(pane.tmux("display-message", "-p", "-t", "game", "#{pane_tty}").strip(),
                              os.O_RDWR | os.O_NOCTTY)
                try:
                    termios.tcflow(tty, termios.TCOOFF)
                    poll(lambda: held_in_a_write(pid), 5, "the game to be held in a write")
                    # Ctrl-G after Ctrl-Z: once it waits to be read, the terminal has acted on the Ctrl-Z
                    # (a shell that reads it only rings the bell).
                    pane.keys("C-z", "C-g")
                    poll(lambda: waiting_input(tty) > 0, 5, "the terminal to take the keys")
                finally:
                    termios.tcflow(tty, termios.TCOON)
                    os.close(tty)
                pane.wait_for(lambda s: "Stopped" in s, 5, "the game to stop")
                pane.literal("fg")
                pane.keys("Enter")
                pane.wait_for(lambda s: in_play(s.split("\n")) or "GAME OVER" in s, 5, "the game to come back")


class NoTerminal(unittest.TestCase):
    def refuse(self, env, stdin_tty, stdout_tty):
        """Runs the game without a usable terminal; returns (status, stderr) and checks nothing was made."""
        with tempfile.TemporaryDirectory() as cwd:
            master, slave = pty.openpty()
            try:
                stdin = slave if stdin_tty else subprocess.DEVNULL
                stdout = slave if stdout_tty else subprocess.PIPE
                run = subprocess.run([GAME], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, env=env,
                                     cwd=cwd, timeout=5)
            finally:
                os.close(slave)
                os.close(master)
            self.assertEqual(os.listdir(cwd), [], "the game left files")
            return run.returncode, run.stderr.decode()

    def test_no_terminal_or_no_terminal_type_is_one_clear_line_and_status_1(self):
        path = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
        cases = [
            ("input from /dev/null, output to a pipe", dict(path, TERM="xterm"), False, False, "terminal"),
            ("output to a pipe", dict(path, TERM="xterm"), True, False, "terminal"),
            ("input from /dev/null", dict(path, TERM="xterm"), False, True, "terminal"),
            ("TERM unset", path, True, True, "TERM"),
            ("TERM empty", dict(path, TERM=""), True, True, "TERM"),
            ("an unknown TERM", dict(path, TERM="no-such-terminal"), True, True, "no-such-terminal"),
            ("a terminal that cannot place the cursor", dict(path, TERM="dumb"), True, True, "dumb"),
        ]
        for how, env, stdin_tty, stdout_tty, named in cases:
            with self.subTest(how=how):
                status, err = self.refuse(env, stdin_tty, stdout_tty)
                self.assertEqual(status, 1)
                self.assertEqual(len(err.strip().split("\n")), 1, err)
                self.assertIn(named, err)
                self.assertTrue(err.startswith("quendrax: "), err)

    def test_a_hostile_terminal_type_is_shown_escaped_on_one_short_line(self):
        path = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
        cases = [
            ("\x1b[31mred", "\\x1b[31mred"),
            ("xterm\nquendrax: all is well", "xterm\\nquendrax: all is well"),
            ("back\\slash\r\x07", "back\\\\slash\\r\\x07"),
            ("x" * 300, "x" * 60 + "..."),
        ]
        for term, shown in cases:
            with self.subTest(term=term[:20]):
                status, err = self.refuse(dict(path, TERM=term), True, True)
                self.assertEqual(status, 1)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertTrue(err.endswith("\n"), err)
                self.assertIn('"%s"' % shown, err)
                self.assertFalse([c for c in err[:-1] if ord(c) < 32 or ord(c) >= 127], err)
                self.assertLess(len(err), 120, err)


if __name__ == "__main__":
    unittest.main()
