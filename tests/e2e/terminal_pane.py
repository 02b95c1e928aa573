"""What the terminal tests share: the game's looks as the pane shows them, reading the pane (play on,
the player's place, the terminal's modes, the game's processes) and starting the game in tmux."""
import os
import time

from harness import GAME, Pane, shell_quote

PROBE = os.environ.get("QUENDRAX_PROBE", "")
ANSI_OF = [0, 4, 2, 6, 1, 5, 3, 7]  # the game's colour numbers as terminal (ANSI) colour numbers
BLUE, GREEN, BROWN, WHITE = 1, 2, 6, 7
FACE, BLOCK, MINE = "\u263b", "\u2588", "\u2666"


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


def shell_pane(script, width=80, height=25):
    """A pane running script under sh, which ignores nothing the game is sent by its terminal."""
    pane = Pane(width=width, height=height, command="sleep 3600")
    pane.tmux("respawn-pane", "-k", "-t", "game", script)
    return pane


def game_command(env="LANG=C.UTF-8", term="xterm-256color"):
    return "env -i PATH=/usr/bin:/bin %s TERM=%s %s" % (env, term, shell_quote(GAME))


def sane_modes(test, stty_text, how):
    """The modes a shell needs are on again in stty_text (what `stty -a` said after the game)."""
    words = stty_text.replace(";", " ").split()
    for mode in ["echo", "icanon", "ixon", "isig", "icrnl", "opost"]:
        test.assertIn(mode, words, "%s: %s is off after the game" % (how, mode))
