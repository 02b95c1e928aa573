"""Keys in the real terminal, through the game and the console probe in tmux: every step key moves the
player its way, keys arrive in the table's numbering however the terminal sends them, Esc ends the level
at once, and keys play has no use for do nothing in play and end a text screen."""
import collections
import time
import unittest

from harness import Pane, cells, shell_quote
from terminal_pane import FACE, PROBE, enter_play, in_play, player, start_game

TERMS = ["xterm-256color", "screen"]
UNUSED = "0x1ff"  # what a waiting read returns for a key play has no use for
# Every step key with its step (dx, dy); the letter block's alone, which every terminal sends alike.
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


if __name__ == "__main__":
    unittest.main()
