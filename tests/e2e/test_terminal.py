"""The real terminal, through the game and the console probe in tmux: glyphs under every locale, colours,
keys however the terminal sends them, the size notice, and the terminal given back on every way out."""
import collections
import fcntl
import os
import pty
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from harness import GAME, Pane, attribute_cells, cells, game_in_shell, shell_quote

PROBE = os.environ.get("QUENDRAX_PROBE", "")
ANSI_OF = [0, 4, 2, 6, 1, 5, 3, 7]  # the game's colour numbers as terminal (ANSI) colour numbers
BLUE, GREEN, BROWN, WHITE = 1, 2, 6, 7
FACE, BLOCK, MINE = "\u263b", "\u2588", "\u2666"
# The shapes look's pictures: the player's, the wanderers', the chasers' and the gunners'.
SHAPES = [FACE, "\u2663", "\u25b2", "\u03a6"]
# The soldiers' colours (fg, bold), in the same order, and where the probe's looks show each: row fg,
# column bold on black.
SOLDIER_COLOURS = [(BLUE, False), (GREEN, False), (BROWN, False), (BROWN, True)]
TERMS = ["xterm-256color", "screen"]
UNUSED = "0x1ff"  # what a waiting read returns for a key play has no use for


# --- Reading the pane ---

def in_play(lines, goal=BLOCK, rows=25):
    """Play is on: the goal column is drawn on every row. Fire, scorch marks or a soldier may stand on
    some of its cells, but never on most of them; a text screen leaves the column blank."""
    if len(lines) < rows or any(len(line) < 80 or line[79] == " " for line in lines[:rows]):
        return False
    return sum(line[79] == goal for line in lines[:rows]) >= rows // 2


def player(rows):
    """(x, y) of the blue face: the player's soldier, or None once it is gone."""
    for y, row in enumerate(rows[:25]):
        for x, (ch, fg, _bg, bold, _acs) in enumerate(row):
            if ch == FACE and fg == ANSI_OF[BLUE] and not bold:
                return x, y
    return None


def poll(condition, timeout, what):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


def tmux_flags(pane):
    """The pane's alternate screen, cursor and keypad modes, as tmux sees them."""
    out = pane.tmux("display-message", "-p", "-t", "game",
                    "#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}").split()
    return dict(zip(["alternate", "cursor", "keypad", "cursor_keys"], (int(v) for v in out)))


def game_pids(pane_pid):
    """The game's processes in the pane's session."""
    exe = os.path.realpath(GAME)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath("/proc/%s/exe" % entry) != exe:
                continue
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[3]) == pane_pid and fields[0] != "Z":
                found.append(int(entry))
        except OSError:
            continue
    return found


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


def read(path):
    with open(path) as f:
        return f.read()


# --- Starting things ---

def start_game(term="xterm-256color", env=None, width=80, height=25):
    return Pane(width=width, height=height, env=env, term=term)


def enter_play(pane, goal=BLOCK):
    """From the title screen (whose key ends it) into the first frames of play."""
    pane.wait_text("HIGHSCORE")
    pane.keys("Space")
    pane.wait_for(lambda s: in_play(s.split("\n"), goal), 5, "play")


def play_with_player(term):
    """The cells of a frame of play in which the player still stands (it may die on the first frames)."""
    for _attempt in range(3):
        with start_game(term) as pane:
            enter_play(pane)
            rows = cells(pane)
            if player(rows):
                return rows
    raise AssertionError("the player died at once in every game")


def shell_pane(script, width=80, height=25):
    """A pane running script under sh, which ignores nothing the game is sent by its terminal."""
    pane = Pane(width=width, height=height, command="sleep 3600")
    pane.tmux("respawn-pane", "-k", "-t", "game", script)
    return pane


def game_command(env="LANG=C.UTF-8", term="xterm-256color"):
    return "env -i PATH=/usr/bin:/bin %s TERM=%s %s" % (env, term, shell_quote(GAME))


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


# --- Keys ---

MOVES = [
    ("KP1", -1, 1), ("KP2", 0, 1), ("KP3", 1, 1), ("KP4", -1, 0), ("KP6", 1, 0), ("KP7", -1, -1),
    ("KP8", 0, -1), ("KP9", 1, -1), ("Up", 0, -1), ("Down", 0, 1), ("Left", -1, 0), ("Right", 1, 0),
    ("Home", -1, -1), ("End", -1, 1), ("PPage", 1, -1), ("NPage", 1, 1), ("q", -1, -1), ("w", 0, -1),
    ("e", 1, -1), ("a", -1, 0), ("d", 1, 0), ("z", -1, 1), ("x", 0, 1), ("c", 1, 1),
]
LETTER_STEPS = [("q", -1, -1), ("w", 0, -1), ("e", 1, -1), ("a", -1, 0), ("d", 1, 0), ("z", -1, 1),
                ("x", 0, 1), ("c", 1, 1)]


def echoed_code(pane, count, expected):
    """The code the probe shows for its count-th key read. The pane may be caught while curses is still
    writing the line, the new count beside the last code, so the wait is for the whole expected line;
    only a line that stays otherwise is read as the code."""
    want = "key %d: %s" % (count, expected)
    try:
        pane.wait_for(lambda s: s.split("\n")[0].rstrip() == want, 3, want)
        return expected
    except AssertionError:
        return pane.wait_text("key %d:" % count, 1).split("\n")[0].split(": ")[1].rstrip()


class PlayerGone(Exception):
    """The player died, or cannot get to where a key can be tried: play again in a new game."""


def free(rows, x, y):
    """A cell the player can step onto safely, well away from the goal."""
    return 0 <= x <= 60 and 0 <= y <= 24 and x < len(rows[y]) and rows[y][x][0] == " "


def step_towards_room(rows, x, y, dx, dy):
    """The letter step that starts a shortest walk over free cells from (x, y) to a cell from which the
    step (dx, dy) has room, or None where no such cell can be reached."""
    first = {(x, y): None}
    queue = collections.deque([(x, y)])
    while queue:
        cx, cy = queue.popleft()
        if first[(cx, cy)] and free(rows, cx + dx, cy + dy):
            return first[(cx, cy)]
        for step in LETTER_STEPS:
            cell = (cx + step[1], cy + step[2])
            if cell not in first and free(rows, *cell):
                first[cell] = first[(cx, cy)] or step
                queue.append(cell)
    return None


def try_step(test, pane, key, dx, dy):
    """Presses key; True once the player stands one step (dx, dy) on, False if a soldier blocked it."""
    rows = cells(pane)
    start = player(rows)
    if start is None:
        raise PlayerGone()
    target = (start[0] + dx, start[1] + dy)

    def occupied(rows):
        return rows[target[1]][target[0]][0] == FACE

    # Soldiers move on their own between two looks at the pane: a face seen on the target cell at any
    # look, before the key or while waiting, may have blocked the step.
    blocked = occupied(rows)
    pane.keys(key)
    deadline = time.time() + 2.0
    while time.time() < deadline:
        rows = cells(pane)
        test.assertTrue(in_play([''.join(c[0] for c in r) for r in rows]), "%s ended the level" % key)
        now = player(rows)
        if now is None:
            raise PlayerGone()
        if now == target:
            return True
        test.assertIn(now, (start, target), "%s moved the player the wrong way" % key)
        blocked = blocked or occupied(rows)
        time.sleep(0.02)
    if blocked or occupied(cells(pane)):
        return False
    test.fail("%s did not move the player from %s" % (key, start))


def step_every_key(test, term):
    """Each key of MOVES steps the player its way; the player is first moved to room for the step."""
    todo = list(MOVES)
    for _restart in range(4):
        with start_game(term) as pane:
            enter_play(pane)
            try:
                while todo:
                    key, dx, dy = todo[0]
                    for _attempt in range(12):
                        rows = cells(pane)
                        x, y = player(rows) or (None, None)
                        if x is None:
                            raise PlayerGone()
                        if free(rows, x + dx, y + dy):
                            if try_step(test, pane, key, dx, dy):
                                break
                            continue
                        # No room: one letter step on the shortest walk to a cell where the key has room.
                        # Shut in by marks with no such cell in reach, the player plays again.
                        step = step_towards_room(rows, x, y, dx, dy)
                        if step is None:
                            raise PlayerGone()
                        try_step(test, pane, *step)
                    else:
                        # Soldiers kept the way shut for a dozen looks: play again from a new start.
                        raise PlayerGone()
                    todo.pop(0)
                return
            except PlayerGone:
                continue  # dead or shut in: play again from the next start
    test.fail("the player kept dying or was shut in before every key was tried (left: %s)"
              % ", ".join(key for key, _dx, _dy in todo))


class Keys(unittest.TestCase):
    def test_every_step_key_moves_the_player_its_way(self):
        for term in TERMS:
            with self.subTest(term=term):
                step_every_key(self, term)

    def probe_codes(self, term, mode, sends):
        """Sends each (tmux keys or raw bytes) to the probe; returns the codes it read, in order. A key
        without use is no key without waiting and UNUSED when waiting."""
        with Pane(term=term, command=shell_quote(PROBE) + " " + mode) as pane:
            pane.wait_text("ready")
            count = 0
            codes = []
            for send, expected in sends:
                if isinstance(send, bytes):
                    pane.tmux("send-keys", "-t", "game", "-H", *["%02x" % b for b in send])
                else:
                    pane.keys(send)
                if expected == UNUSED and mode == "keys-nodelay":
                    expected = None
                if expected is None:
                    continue
                count += 1
                codes.append((send, echoed_code(pane, count, expected), expected))
            return codes

    def test_keys_arrive_in_the_table_numbering_however_they_are_sent(self):
        # (what is sent, the code readKey returns); None: no key at all, so the next one counts.
        sends = [
            ("KP0", "0x1fa"), ("KP1", "0x1c7"), ("KP2", "0x1c8"), ("KP3", "0x1c9"), ("KP4", "0x1c4"),
            ("KP5", "0x1c5"), ("KP6", "0x1c6"), ("KP7", "0x1c1"), ("KP8", "0x1c2"), ("KP9", "0x1c3"),
            ("KPEnter", "0x1cb"), ("KP*", "0x1cf"), ("KP+", "0x1d1"), ("KP-", "0x1d0"), ("KP.", "0x1ce"),
            ("KP/", "0x1ca"), ("Up", "0x103"), ("Down", "0x102"), ("Left", "0x104"), ("Right", "0x105"),
            ("Home", "0x1c1"), ("End", "0x1c7"), ("PPage", "0x1c3"), ("NPage", "0x1c9"),
            (b"\x1b[1~", "0x1c1"), (b"\x1b[7~", "0x1c1"), (b"\x1b[H", "0x1c1"), (b"\x1bOH", "0x1c1"),
            (b"\x1b[4~", "0x1c7"), (b"\x1b[8~", "0x1c7"), (b"\x1b[F", "0x1c7"), (b"\x1bOF", "0x1c7"),
            (b"\x1bOE", "0x1c5"), (b"\x1b[E", "0x1c5"), (b"\x1b[G", "0x1c5"), (b"\x1b[A", "0x103"),
            (b"\x1bOB", "0x102"), ("7", "0x37"), ("C-b", "0x2"), ("C-e", "0x5"), ("C-s", "0x13"),
            # Keys without use: one code that steps nothing, and never an Esc followed by letters.
            ("M-d", UNUSED), ("M-x", UNUSED), ("F1", UNUSED), ("F5", UNUSED), ("F12", UNUSED),
            ("C-Up", UNUSED), ("M-Left", UNUSED), (b"\x1b[1;5A", UNUSED), (b"\x1b[15;3~", UNUSED),
            (b"\x1bO2P", UNUSED), ("IC", UNUSED), ("DC", UNUSED), ("w", "0x77"),
            # Characters outside ASCII, whole: none of their bytes is a key of its own.
            ("\u00e9", UNUSED), ("\u0105", UNUSED), ("\u20ac", UNUSED), ("M-\u00e9", UNUSED), ("a", "0x61"),
            # What the terminal reports of its own accord is no key: focus, mouse in both forms.
            (b"\x1b[I", None), (b"\x1b[O", None), (b"\x1b[<0;12;5M", None), (b"\x1b[<0;12;5m", None),
            (b"\x1b[M !!", None),
            ("Escape", "0x1b"), ("d", "0x64"),
        ]
        for term in TERMS:
            for mode in ("keys", "keys-nodelay"):
                with self.subTest(term=term, mode=mode):
                    for send, got, expected in self.probe_codes(term, mode, sends):
                        self.assertEqual(got, expected, "%r under %s" % (send, term))

    def test_a_resize_does_not_end_a_waiting_text_screen(self):
        with Pane(command=shell_quote(PROBE) + " keys") as pane:
            pane.wait_text("ready")
            pane.tmux("resize-window", "-t", "game", "-x", "100", "-y", "30")
            pane.tmux("resize-window", "-t", "game", "-x", "80", "-y", "25")
            pane.keys("x")
            self.assertEqual(echoed_code(pane, 1, "0x78"), "0x78")

    def test_escape_ends_the_level_at_once(self):
        with start_game() as pane:
            enter_play(pane)
            pane.keys("Escape")
            # No further key is needed: the game-over screen follows within frames.
            pane.wait_for(lambda s: not in_play(s.split("\n")), 2, "the level to end")
            pane.wait_text("GAME OVER")
            pane.keys("Space")
            self.assertEqual(pane.exit_status(), 0)

    def test_an_esc_in_a_backlog_stays_esc_when_the_next_key_came_later(self):
        # Keys are read one a frame: a hundred of them keep the Esc waiting about a second, by when a
        # Space typed 0.3 s after it is waiting too. Having come later, it makes no Alt combination:
        # the Esc ends the level and the Space the game-over screen.
        with start_game() as pane:
            enter_play(pane)
            pane.literal("5" * 100)
            pane.keys("Escape")
            time.sleep(0.3)
            pane.keys("Space")
            self.assertEqual(pane.exit_status(5), 0)

    def test_alt_and_function_keys_do_nothing_in_play(self):
        for _restart in range(3):
            with start_game() as pane:
                enter_play(pane)
                before = player(cells(pane))
                for key in ["M-d", "M-x", "M-w", "M-[", "F1", "F5", "F12", "C-Up", "S-F3", "M-Escape"]:
                    pane.keys(key)
                time.sleep(0.3)
                self.assertTrue(in_play(pane.lines()), "the level ended")
                after = player(cells(pane))
                if before and after:
                    self.assertEqual(after, before)
                    return
        self.fail("the player kept dying")

    def test_any_key_ends_a_text_screen(self):
        # Keys play has no use for among them; the title screen's key leads into play.
        for key in ["F1", "IC", "DC", "BSpace", "M-a", b"\x1b[99~", "\u00e9"]:
            with self.subTest(key=key), start_game() as pane:
                pane.wait_text("HIGHSCORE")
                if isinstance(key, bytes):
                    pane.tmux("send-keys", "-t", "game", "-H", *["%02x" % b for b in key])
                else:
                    pane.keys(key)
                pane.wait_for(lambda s: in_play(s.split("\n")), 5, "play")
        with start_game() as pane:
            enter_play(pane)
            pane.keys("Escape")
            pane.wait_text("GAME OVER")
            pane.keys("F1")
            self.assertEqual(pane.exit_status(), 0)

    def test_letters_outside_ascii_do_not_step_in_play(self):
        # Their first bytes are those of keypad codes: e acute and o umlaut begin with that of keypad 9
        # (up-right), a ogonek with that of keypad 4 (left). The player is first given room for both.
        for _restart in range(4):
            with start_game() as pane:
                enter_play(pane)
                try:
                    for _attempt in range(8):
                        rows = cells(pane)
                        x, y = player(rows) or (None, None)
                        if x is None:
                            raise PlayerGone()
                        if x > 0 and free(rows, x + 1, y - 1) and free(rows, x - 1, y):
                            break
                        steps = [s for s in LETTER_STEPS if free(rows, x + s[1], y + s[2])]
                        self.assertTrue(steps, "the player is boxed in")
                        try_step(self, pane, *min(steps, key=lambda s: abs(x + s[1] - 20) + abs(y + s[2] - 12)))
                    else:
                        continue
                except PlayerGone:
                    continue
                for letter in ["\u00e9", "\u00f6", "\u0105", "\u00e9\u0105\u00f6"]:
                    pane.literal(letter)
                time.sleep(0.3)
                self.assertTrue(in_play(pane.lines()), "the level ended")
                after = player(cells(pane))
                if after:
                    self.assertEqual(after, (x, y))
                    return
        self.fail("the player kept dying")

    def test_ctrl_s_does_not_freeze_the_picture(self):
        # With flow control on, Ctrl-S would hold all output back: the step would never show.
        for _restart in range(3):
            with start_game() as pane:
                enter_play(pane)
                pane.keys("C-s")
                try:
                    for _ in range(3):
                        rows = cells(pane)
                        x, y = player(rows) or (0, 0)
                        step = next((s for s in LETTER_STEPS if free(rows, x + s[1], y + s[2])), None)
                        if step and try_step(self, pane, *step):
                            return
                except PlayerGone:
                    continue
        self.fail("the player could not be moved after Ctrl-S")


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


# --- Giving the terminal back ---

def sane_modes(test, stty_text, how):
    words = stty_text.replace(";", " ").split()
    for mode in ["echo", "icanon", "ixon", "isig", "icrnl", "opost"]:
        test.assertIn(mode, words, "%s: %s is off after the game" % (how, mode))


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
