"""The game's looks in the real terminal, through the game and the console probe in tmux: glyphs under
every locale, the stand-ins where no UTF-8 can be had, every colour pair, the looks table and the shapes
in play."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import Pane, attribute_cells, cells, shell_quote
from terminal_pane import (ANSI_OF, BLOCK, BLUE, BROWN, FACE, GREEN, MINE, PROBE, WHITE, enter_play, player,
                           start_game)

# The shapes look's pictures: the player's, the wanderers', the chasers' and the gunners'.
SHAPES = [FACE, "\u2663", "\u25b2", "\u03a6"]
# The soldiers' colours (fg, bold), in the same order, and where the probe's looks show each: row fg,
# column bold on black.
SOLDIER_COLOURS = [(BLUE, False), (GREEN, False), (BROWN, False), (BROWN, True)]


def play_with_player(term):
    """The cells of a frame of play in which the player still stands (it may die on the first frames)."""
    for _attempt in range(3):
        with start_game(term) as pane:
            enter_play(pane)
            rows = cells(pane)
            if player(rows):
                return rows
    raise AssertionError("the player died at once in every game")


def ascii_locale_dir():
    """A locale directory holding "ascii", an ASCII-only locale that is not C: no UTF-8 to be had."""
    if not shutil.which("localedef"):
        return None
    path = tempfile.mkdtemp(prefix="quendrax-locale-")
    subprocess.run(["localedef", "-i", "POSIX", "-f", "ANSI_X3.4-1968", os.path.join(path, "ascii")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(path, "ascii", "LC_CTYPE")):
        shutil.rmtree(path, ignore_errors=True)
        return None
    return path


class Glyphs(unittest.TestCase):
    def test_pictures_under_every_plain_or_utf8_locale(self):
        # With no locale, or plain C or POSIX, or one the system lacks, the game draws through C.UTF-8.
        for env in [None, {}, {"LC_ALL": "C"}, {"LC_ALL": "POSIX"}, {"LANG": "C"},
                    {"LC_ALL": "xx_XX.UTF-8"}]:
            with self.subTest(env=env), start_game(env=env) as pane:
                enter_play(pane)
                lines = pane.lines()
                self.assertTrue(any(FACE in line for line in lines), "no soldier shown")
                self.assertTrue(any(MINE in line for line in lines), "no mine shown")
                self.assertFalse(any(c in line for line in lines for c in "?\ufffd"), "\n".join(lines))

    def test_stand_ins_where_no_utf8_locale_can_be_had(self):
        locales = ascii_locale_dir()
        if not locales:
            self.skipTest("localedef cannot make an ASCII locale here")
        try:
            # The goal: the solid block where the terminal has one, else '#'.
            for term, goal in [("xterm-256color", "#"), ("screen", "0")]:
                with self.subTest(term=term), start_game(term, {"LOCPATH": locales, "LANG": "ascii"}) as pane:
                    enter_play(pane, goal)
                    rows = cells(pane)
                    shown = {(ch, acs) for row in rows for ch, _fg, _bg, _bold, acs in row}
                    self.assertIn(("@", False), shown)  # soldiers
                    self.assertIn(("`", True), shown)   # mines: the line-drawing diamond
                    # A wanderer or a fire may stand on any cell of the goal line; the rest of it shows.
                    goal_line = [row[79] for row in rows if len(row) > 79 and row[79][0] == goal]
                    self.assertGreater(len(goal_line), 12, "the goal line is not there")
                    self.assertTrue(all(c[4] == (goal == "0") for c in goal_line))
                with self.subTest(term=term, probe=True), Pane(
                        env={"LOCPATH": locales, "LANG": "ascii"}, term=term,
                        command=shell_quote(PROBE) + " looks") as pane:
                    pane.wait_for(lambda s: len(s.split("\n")) > 10 and "@" in s.split("\n")[10], 5, "looks")
                    glyph_row = cells(pane)[10]
                    forms = [(ch, acs) for ch, _fg, _bg, _bold, acs in glyph_row[2:32:2]]
                    self.assertEqual(len(set(forms)), 15, forms)  # every glyph but the blank tells apart
                    self.assertFalse(any(ch in " ?" or ord(ch) > 126 for ch, _acs in forms), forms)
        finally:
            shutil.rmtree(locales, ignore_errors=True)

    def test_every_glyph_of_the_set_by_its_picture(self):
        with Pane(command=shell_quote(PROBE) + " looks") as pane:
            pane.wait_for(lambda s: len(s.split("\n")) > 10 and FACE in s.split("\n")[10], 5, "looks")
            self.assertEqual(pane.lines()[10][:32].rstrip(), GLYPH_ROW)


GLYPH_ROW = ("  \u263a \u263b \u2666 \u2663 \u25b2 & * \u00a5 \u00ab \u2591 \u2588 \u2584 \u2580 \u03a6"
             " \u2219")


def probe_looks(term, look=""):
    """A pane showing the probe's looks in the soldiers' look named ("" for none chosen)."""
    return Pane(term=term, command=shell_quote(PROBE) + " looks " + look)


def soldier_cells(rows):
    """The probe's cells of the four kinds of soldier, the player's first."""
    return [rows[fg][int(bold)] for fg, bold in SOLDIER_COLOURS]


class Colours(unittest.TestCase):
    def test_every_colour_pair_with_bold_as_the_bright_foreground(self):
        # The probe's rows: a face in every foreground (row) on every background, plain then bold.
        for term, bright in [("xterm-256color", True), ("screen", False)]:
            with self.subTest(term=term), Pane(term=term, command=shell_quote(PROBE) + " looks") as pane:
                pane.wait_for(lambda s: len(s.split("\n")) > 10 and FACE in s.split("\n")[10], 5, "looks")
                rows = cells(pane)
                for fg in range(8):
                    for bg in range(8):
                        for bold in (False, True):
                            ch, cfg, cbg, cbold, _acs = rows[fg][bg * 2 + int(bold)]
                            want_fg = ANSI_OF[fg] + (8 if bold and bright else 0)
                            self.assertEqual((ch, cfg, cbg, cbold), (FACE, want_fg, ANSI_OF[bg], bold),
                                             "fg %d bg %d bold %s" % (fg, bg, bold))
                # The gunner (brown bold) and the chaser (brown) never look alike.
                self.assertNotEqual(rows[BROWN][1][1:4], rows[BROWN][0][1:4])

    def test_the_field_in_its_colours(self):
        for term, goal_fg in [("xterm-256color", 12), ("screen", 4)]:
            with self.subTest(term=term):
                rows = play_with_player(term)
                goal = [rows[y][79] for y in range(25) if rows[y][79][0] == BLOCK]
                self.assertGreater(len(goal), 12)
                for cell in goal:
                    self.assertEqual(cell[1:4], (goal_fg, 0, True), "the goal line's colour")
                looks = {(ch, fg, bold) for row in rows for ch, fg, _bg, bold, _acs in row}
                self.assertIn((FACE, ANSI_OF[BLUE], False), looks)  # the player
                self.assertIn((FACE, ANSI_OF[GREEN], False), looks)  # wanderers
                self.assertIn((MINE, ANSI_OF[WHITE], False), looks)
                blanks = [c for row in rows for c in row[:79] if c[0] == " "]
                self.assertTrue(blanks and all(c[2] == 0 for c in blanks), "a blank not on black")

    def test_the_looks_table(self):
        # Each kind's picture and colour: in colour the one face, with shapes a picture a kind; the
        # other glyphs the same in every look.
        faces = [FACE] * 4
        for look, pictures in [("", faces), ("colour", faces), ("shapes", SHAPES)]:
            with self.subTest(look=look), probe_looks("xterm-256color", look) as pane:
                pane.wait_for(lambda s: len(s.split("\n")) > 10 and FACE in s.split("\n")[10], 5, "looks")
                shown = [(ch, fg, bg, bold) for ch, fg, bg, bold, _acs in soldier_cells(cells(pane))]
                want = [(picture, ANSI_OF[fg] + (8 if bold else 0), 0, bold)
                        for picture, (fg, bold) in zip(pictures, SOLDIER_COLOURS)]
                self.assertEqual(shown, want)
                self.assertEqual(pane.lines()[10][:32].rstrip(), GLYPH_ROW)
        # Without colours a picture a kind unless colour is chosen, and in every look the attributes
        # still tell the kinds apart, the player's in reverse video.
        reverse = 7
        for term in ["xterm-mono", "vt100"]:
            for look, pictures in [("", SHAPES), ("shapes", SHAPES), ("colour", faces)]:
                with self.subTest(term=term, look=look), probe_looks(term, look) as pane:
                    pane.wait_for(lambda s: len(s.split("\n")) > 10 and FACE in s.split("\n")[10], 5, "looks")
                    kinds = soldier_cells(attribute_cells(pane))
                    self.assertEqual([ch for ch, _attrs in kinds], pictures)
                    self.assertEqual(kinds[0][1], {reverse})
                    self.assertEqual(len({attrs for _ch, attrs in kinds}), 4, kinds)

    def test_shapes_in_play_from_the_settings_file_and_by_themselves_without_colours(self):
        config = tempfile.mkdtemp(prefix="quendrax-config-")
        self.addCleanup(shutil.rmtree, config, ignore_errors=True)
        os.makedirs(os.path.join(config, "quendrax"))
        with open(os.path.join(config, "quendrax", "settings"), "w") as f:
            f.write("look shapes\n")
        for _attempt in range(3):
            with start_game(env={"LANG": "C.UTF-8", "XDG_CONFIG_HOME": config}) as pane:
                enter_play(pane)
                rows = cells(pane)
            looks = {(ch, fg) for row in rows[:25] for ch, fg, _bg, _bold, _acs in row}
            if (FACE, ANSI_OF[BLUE]) not in looks:
                continue  # the player died at once
            self.assertIn((SHAPES[1], ANSI_OF[GREEN]), looks)  # wanderers
            self.assertEqual([look for look in looks if look[0] == FACE], [(FACE, ANSI_OF[BLUE])])
            break
        else:
            self.fail("the player died at once in every game")
        # On a terminal without colours: the player's face alone stands out in reverse video, the other
        # soldiers take their shapes; the goal line stays a plain bold block.
        reverse = 7
        for _attempt in range(3):
            with start_game("xterm-mono") as pane:
                enter_play(pane)
                rows = attribute_cells(pane)
            faces = [attrs for row in rows[:25] for ch, attrs in row if ch == FACE]
            if not faces:
                continue  # the player died at once
            self.assertEqual(faces, [{reverse}])
            self.assertTrue(any(ch in SHAPES[1:] for row in rows[:25] for ch, _attrs in row), "no soldier's shape")
            goal = [row[79] for row in rows[:25] if row[79][0] == BLOCK]
            self.assertTrue(goal and all(attrs == {1} for _ch, attrs in goal), goal)
            return
        self.fail("no face in any game")


if __name__ == "__main__":
    unittest.main()
