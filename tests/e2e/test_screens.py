"""The text screens, the high-score file and its alert, seen through the real game in tmux at 80x25."""
import fcntl
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import Pane, cells, game_in_shell, shell_quote

CREDIT_ROW = 11
# A short wait for the rest of an escape sequence, so that a lone Esc reaches the game quickly; the
# curses library's own setting, not the game's.
CURSES_ENV = {"LANG": "C.UTF-8", "ESCDELAY": "25"}


def styled_rows(pane):
    """The pane as rows of (character, foreground as a terminal colour 0..7 or None, bold); bold shown as
    the bright colour reads as its colour."""
    return [[(ch, None if fg is None else fg % 8, bold) for ch, fg, _bg, bold, _acs in row] for row in cells(pane)]


def game_pid(pane):
    """The game's own process: the child of the pane's shell."""
    out = subprocess.run(["ps", "-o", "pid=", "--ppid", str(pane.pane_pid())],
                         stdout=subprocess.PIPE, text=True).stdout.split()
    return int(out[0]) if out else None


def save_bytes(directory):
    with open(os.path.join(directory, "save.dat"), "rb") as f:
        return f.read()


def write_save(directory, data, mode=0o644):
    path = os.path.join(directory, "save.dat")
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    return path


def boxed_at(screen, line):
    """The column of the left frame of the box row that holds line, or None."""
    for row in screen.split("\n"):
        if line in row:
            return len(row) - len(row.lstrip())
    return None


def fresh_dir():
    return tempfile.mkdtemp(prefix="quendrax-e2e-")


# The curses colour numbers the game's colours show as: red, green, blue.
RED, GREEN, BLUE = 1, 2, 4


class Screens(unittest.TestCase):
    def setUp(self):
        self.dirs = []

    def tearDown(self):
        for d in self.dirs:
            shutil.rmtree(d, ignore_errors=True)

    def workdir(self):
        d = fresh_dir()
        self.dirs.append(d)
        return d

    def start(self, directory):
        """A game in the given directory; a leftover exit status from an earlier run is cleared first."""
        status = os.path.join(directory, ".exit-status")
        if os.path.exists(status):
            os.unlink(status)
        pane = Pane(cwd=directory, env=CURSES_ENV)
        self.addCleanup(pane.close)
        return pane

    def expect_line(self, rows, row, column, text, colour):
        line = "".join(c for c, _, _ in rows[row])
        self.assertEqual(line.rstrip(), " " * column + text, "row %d" % row)
        for ch, fg, bold in rows[row][column:column + len(text)]:
            self.assertEqual((fg, bold), (colour, True), "colour of %r on row %d" % (text, row))

    def lose_on_level_one(self, pane, alert=False):
        """From the title: a key, Esc once play is on screen, and the game-over screen appears (under the
        alert, when the store fails)."""
        pane.wait_text("HIGHSCORE: ")
        pane.literal("x")
        pane.wait_for(lambda s: "HIGHSCORE" not in s, what="play to begin")
        pane.keys("Escape")
        return pane.wait_text("< OK >" if alert else "GAME OVER")

    def test_title_lines_without_a_score_file(self):
        pane = self.start(self.workdir())
        pane.wait_text("Cross Thin Blue Line to WIN!")
        rows = styled_rows(pane)
        self.expect_line(rows, 0, 34, "HIGHSCORE: 0", RED)
        self.expect_line(rows, 10, 30, "QUENDRAX", GREEN)
        self.expect_line(rows, 13, 23, "Use Numberpad to navigate minefield", GREEN)
        self.expect_line(rows, 14, 26, "Cross Thin Blue Line to WIN!", BLUE)
        credit = "".join(c for c, _, _ in rows[CREDIT_ROW]).strip()
        self.assertTrue(credit, "a credit line on row 11")
        self.expect_line(rows, CREDIT_ROW, 40 - len(credit) // 2, credit, GREEN)
        for row in set(range(25)) - {0, 10, 11, 13, 14}:
            self.assertEqual("".join(c for c, _, _ in rows[row]).strip(), "", "row %d" % row)

    def test_lost_game_stores_its_floor_and_the_next_title_shows_it(self):
        directory = self.workdir()
        pane = self.start(directory)
        self.lose_on_level_one(pane)
        rows = styled_rows(pane)
        self.expect_line(rows, 13, 36, "GAME OVER", RED)
        self.expect_line(rows, 14, 35, "SCORE: 100", RED)
        self.assertEqual(save_bytes(directory), b"\x64\x00\x00\x00", "stored before the game-over key")
        pane.literal("x")
        self.assertEqual(pane.exit_status(), 0)
        self.assertEqual(save_bytes(directory), b"\x64\x00\x00\x00")
        pane.close()

        again = self.start(directory)
        again.wait_text("HIGHSCORE: 100")
        self.expect_line(styled_rows(again), 0, 33, "HIGHSCORE: 100", RED)

    def test_equal_score_leaves_the_file_alone(self):
        directory = self.workdir()
        old = b"\x64\x00\x00\x00\xaa"
        write_save(directory, old)
        pane = self.start(directory)
        self.lose_on_level_one(pane)
        pane.literal("x")
        self.assertEqual(pane.exit_status(), 0)
        self.assertEqual(save_bytes(directory), old)

    def expect_alert(self, pane, line, width=80):
        """The alert stands on the screen: its caption on the box's top line, its text, the line saying
        why right under the text, and the button."""
        screen = pane.wait_text("< OK >")
        rows = screen.split("\n")
        self.assertTrue(any("shit feast" in row for row in rows), screen)
        text_rows = [i for i, row in enumerate(rows) if "fuck" in row]
        self.assertEqual(len(text_rows), 1, screen)
        below = rows[text_rows[0] + 1]
        self.assertIn(line, below, screen)
        self.expect_centred_in_box(below, line, width, screen)
        return screen

    def expect_centred_in_box(self, row, line, width, screen):
        """The line stands in the middle of its row of the box, and the box in the middle of the pane's
        80 columns or fewer (one column more on the right where the room is odd)."""
        left, right = len(row) - len(row.lstrip()), len(row.rstrip()) - 1
        width = min(width, 80)
        start = row.index(line)
        self.assertIn(start - left - 1 - (right - start - len(line)), (0, -1), "line centred:\n" + screen)
        self.assertIn(left - (width - 1 - right), (0, -1), "box centred:\n" + screen)

    def dismiss_alert(self, pane, line):
        """The alert over the game-over screen, before its key: caption, text, the line saying why and
        the button. Other keys leave it up; Enter takes it down, the game-over screen stands whole, and
        its key ends the game with status 0."""
        pane.wait_text("< OK >")
        time.sleep(0.1)
        pane.literal("a")
        time.sleep(0.1)
        self.expect_alert(pane, line)
        pane.keys("Enter")
        pane.wait_for(lambda s: "< OK >" not in s and "GAME OVER" in s, 5, "the game-over screen")
        pane.literal("x")
        self.assertEqual(pane.exit_status(), 0)

    def test_read_only_file_is_loaded_and_never_written(self):
        for old, shown, alerts in ((b"\x10\x27\x00\x00", "HIGHSCORE: 10000", False),
                                   (b"\x32\x00\x00\x00", "HIGHSCORE: 50", True)):
            with self.subTest(shown):
                directory = self.workdir()
                path = write_save(directory, old, 0o444)
                pane = self.start(directory)
                pane.wait_text(shown)
                self.expect_line(styled_rows(pane), 0, 40 - len(shown) // 2, shown, RED)
                self.lose_on_level_one(pane, alerts)
                if alerts:
                    self.dismiss_alert(pane, "save.dat is read-only")
                else:
                    pane.literal("x")
                    self.assertEqual(pane.exit_status(), 0)
                os.chmod(path, 0o644)
                self.assertEqual(save_bytes(directory), old)
                pane.close()

    def test_pipe_or_directory_as_score_file_never_hangs(self):
        for what, make, line in (("named pipe", os.mkfifo, "save.dat is not a regular file"),
                                 ("directory", os.mkdir, "save.dat is a directory")):
            with self.subTest(what):
                directory = self.workdir()
                make(os.path.join(directory, "save.dat"))
                pane = self.start(directory)
                pane.wait_text("HIGHSCORE: 0", timeout=5)
                self.lose_on_level_one(pane, True)
                self.dismiss_alert(pane, line)
                pane.close()

    def test_lock_held_by_another_process_keeps_the_bytes(self):
        directory = self.workdir()
        old = b"\x10\x27\x00\x00"
        path = write_save(directory, old)
        with open(path, "rb+") as holder:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            pane = self.start(directory)
            pane.wait_text("HIGHSCORE: 0")
            self.lose_on_level_one(pane, True)
            self.dismiss_alert(pane, "save.dat is in use by another game")
        self.assertEqual(save_bytes(directory), old)

    def shell_game(self, directory):
        pane = game_in_shell(directory, "ESCDELAY=25")
        self.addCleanup(pane.close)
        return pane

    def test_alert_is_drawn_again_after_ctrl_z_and_fg(self):
        directory = self.workdir()
        os.mkdir(os.path.join(directory, "save.dat"))
        pane = self.shell_game(directory)
        self.lose_on_level_one(pane, True)
        self.expect_alert(pane, "save.dat is a directory")
        for times in (1, 2):
            pane.keys("C-z")
            pane.wait_for(lambda s: s.count("Stopped") >= times, 5, "the game to stop")
            pane.literal("fg")
            pane.keys("Enter")
            # No key is pressed: the box and the screen under it come back on their own.
            pane.wait_for(lambda s: "< OK >" in s and "Stopped" not in s, 5, "the alert to come back")
            self.expect_alert(pane, "save.dat is a directory")
            text_row = next(row for row in cells(pane) if "fuck" in "".join(c[0] for c in row))
            chars = "".join(c[0] for c in text_row)
            left, right = len(chars) - len(chars.lstrip()), len(chars.rstrip())
            self.assertEqual({c[2] for c in text_row[left:right]}, {BLUE}, "the box's row, blue throughout")
        pane.keys("Enter")
        pane.wait_for(lambda s: "< OK >" not in s and "GAME OVER" in s, 5, "the game-over screen")
        pane.literal("x")
        pane.wait_for(lambda s: "GAME OVER" not in s and s.rstrip().endswith("$"), 5, "the shell")
        pane.literal("echo status=$?")
        pane.keys("Enter")
        pane.wait_text("status=0")

    def test_alert_follows_a_resize(self):
        directory = self.workdir()
        os.mkdir(os.path.join(directory, "save.dat"))
        pane = self.start(directory)
        self.lose_on_level_one(pane, True)
        self.expect_alert(pane, "save.dat is a directory")
        for width, height in ((60, 18), (80, 25)):
            pane.tmux("resize-window", "-t", "game", "-x", str(width), "-y", str(height))
            pane.wait_for(lambda s: boxed_at(s, "save.dat is a directory") == (min(width, 80) - 31) // 2, 5,
                          "the alert moved to the middle of %d columns" % width)
            self.expect_alert(pane, "save.dat is a directory", width)
        pane.keys("Enter")
        pane.wait_text("GAME OVER")
        pane.literal("x")
        self.assertEqual(pane.exit_status(), 0)

    def test_kill_at_any_moment_leaves_the_old_or_the_new_score(self):
        old, new = b"\x32\x00\x00\x00", b"\x64\x00\x00\x00"
        # Seconds after the Esc that loses the game, at which the game is killed while it draws the
        # game-over screen and stores its score; None kills it at the title.
        moments = [None, 0.0, 0.0005, 0.001, 0.002, 0.004, 0.008, 0.05]
        panes = []
        for moment in moments:
            directory = self.workdir()
            write_save(directory, old)
            panes.append((moment, directory, self.start(directory)))
        # Every game is brought to its game-over screen side by side, then each is killed in turn.
        for moment, _, pane in panes:
            pane.wait_text("HIGHSCORE: 50")
            if moment is not None:
                pane.literal("x")
        for moment, directory, pane in panes:
            with self.subTest(moment=moment):
                pid = game_pid(pane)
                self.assertIsNotNone(pid)
                if moment is not None:
                    pane.wait_for(lambda s: "HIGHSCORE" not in s, what="play to begin")
                    pane.keys("Escape")
                    time.sleep(moment)
                try:
                    os.kill(pid, 9)
                except ProcessLookupError:
                    pass  # already ended by itself
                pane.exit_status()
                self.assertIn(save_bytes(directory), (old, new))

if __name__ == "__main__":
    unittest.main()
