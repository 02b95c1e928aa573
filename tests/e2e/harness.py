"""Drives the real game in a private tmux server: start, send keys, poll the pane for a condition."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import uuid

GAME = os.environ.get("QUENDRAX_BIN", "")


class Pane:
    """One game in one tmux session on a private server (its own socket), in its own directory."""

    def __init__(self, width=80, height=25, env=None, cwd=None, command=None, term="xterm-256color"):
        self.socket = "q-" + uuid.uuid4().hex[:12]
        self.cwd = cwd or tempfile.mkdtemp(prefix="quendrax-e2e-")
        self.own_cwd = cwd is None
        self.status_file = os.path.join(self.cwd, ".exit-status")
        base_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        if env is None:
            env = {"LANG": "C.UTF-8"}
        base_env.update(env)
        exports = " ".join("%s=%s" % (k, shell_quote(v)) for k, v in base_env.items())
        run = command or shell_quote(GAME)
        script = "cd %s && env -i %s TERM=%s %s; echo $? > %s; sleep 3600" % (
            shell_quote(self.cwd), exports, term, run, shell_quote(self.status_file))
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                  "-s", "game", "sh", "-c", script)
        self.tmux("set-option", "-g", "status", "off")
        self.tmux("set-option", "-g", "escape-time", "0")
        self.tmux("resize-window", "-t", "game", "-x", str(width), "-y", str(height))

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "game", *keys)

    def literal(self, text):
        self.tmux("send-keys", "-t", "game", "-l", text)

    def screen(self, colours=False):
        args = ["capture-pane", "-p", "-t", "game"]
        if colours:
            args.append("-e")
        return self.tmux(*args)

    def lines(self):
        return self.screen().split("\n")

    def wait_for(self, condition, timeout=10.0, what="condition"):
        """Polls condition(screen_text) until it holds; returns the screen text."""
        deadline = time.time() + timeout
        text = ""
        while time.time() < deadline:
            text = self.screen()
            if condition(text):
                return text
            time.sleep(0.02)
        raise AssertionError("timed out waiting for %s; screen was:\n%s" % (what, text))

    def wait_text(self, needle, timeout=10.0):
        return self.wait_for(lambda s: needle in s, timeout, repr(needle))

    def exit_status(self, timeout=10.0):
        """Waits for the game to end and returns its exit status."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.02)
        raise AssertionError("the game did not end; screen was:\n%s" % self.screen())

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "-t", "game", "#{pane_pid}").strip())

    def close(self):
        self.tmux("kill-server", check=False)
        if self.own_cwd:
            shutil.rmtree(self.cwd, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def shell_quote(s):
    return "'" + str(s).replace("'", "'\\''") + "'"


def find_cell(lines, char):
    """(column, row) of the first occurrence of char in the pane lines, or None."""
    for row, line in enumerate(lines):
        col = line.find(char)
        if col >= 0:
            return col, row
    return None


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def _scan(pane, on_sgr, cell):
    """Walks the pane's text with its SGR sequences: on_sgr(codes) for each sequence, cell(ch, acs) for
    each printable character, whose result goes into the row. Returns the rows."""
    text = pane.screen(colours=True)
    rows, row = [], []
    acs = False
    i = 0
    while i < len(text):
        m = SGR.match(text, i)
        if m:
            on_sgr([int(c) for c in m.group(1).split(";") if c] or [0])
            i = m.end()
            continue
        ch = text[i]
        i += 1
        if ch == "\n":
            rows.append(row)
            row = []
        elif ch == "\x0e":
            acs = True
        elif ch == "\x0f":
            acs = False
        elif ch >= " ":
            row.append(cell(ch, acs))
    rows.append(row)
    return rows


def cells(pane):
    """The pane as rows of cells (char, fg, bg, bold, line_drawing); colours as terminal numbers or None."""
    state = {"fg": None, "bg": None, "bold": False}

    def on_sgr(codes):
        j = 0
        while j < len(codes):
            code = codes[j]
            if code == 0:
                state.update(fg=None, bg=None, bold=False)
            elif code == 1:
                state["bold"] = True
            elif code == 22:
                state["bold"] = False
            elif 30 <= code <= 37:
                state["fg"] = code - 30
            elif 90 <= code <= 97:
                state["fg"] = code - 90 + 8
            elif code in (38, 48) and j + 2 < len(codes) and codes[j + 1] == 5:
                state["fg" if code == 38 else "bg"] = codes[j + 2]
                j += 2
            elif code == 39:
                state["fg"] = None
            elif 40 <= code <= 47:
                state["bg"] = code - 40
            elif 100 <= code <= 107:
                state["bg"] = code - 100 + 8
            elif code == 49:
                state["bg"] = None
            j += 1

    return _scan(pane, on_sgr, lambda ch, acs: (ch, state["fg"], state["bg"], state["bold"], acs))


ATTRIBUTE_ON = {1: 1, 2: 2, 4: 4, 5: 5, 7: 7}  # SGR code: the attribute it turns on
ATTRIBUTE_OFF = {22: (1, 2), 24: (4,), 25: (5,), 27: (7,)}


def attribute_cells(pane):
    """The pane as rows of (char, attributes): the SGR attributes in force on each cell, as a frozenset of
    1 bold, 2 dim, 4 underline, 5 blink, 7 reverse video. Colours are passed over."""
    on = set()

    def on_sgr(codes):
        j = 0
        while j < len(codes):
            code = codes[j]
            if code == 0:
                on.clear()
            elif code in ATTRIBUTE_ON:
                on.add(ATTRIBUTE_ON[code])
            elif code in ATTRIBUTE_OFF:
                on.difference_update(ATTRIBUTE_OFF[code])
            elif code in (38, 48) and j + 1 < len(codes):
                j += 2 if codes[j + 1] == 5 else 4
            j += 1

    return _scan(pane, on_sgr, lambda ch, acs: (ch, frozenset(on)))


def game_in_shell(directory, env=""):
    """The game started in directory from an interactive shell with job control, so that Ctrl-Z stops
    it and fg brings it back; env: more NAME=value words for the shell's environment."""
    pane = Pane(cwd=directory, command="sleep 3600")
    pane.tmux("respawn-pane", "-k", "-t", "game",
              "cd %s; env -i PATH=/usr/bin:/bin LANG=C.UTF-8 %s TERM=xterm-256color PS1='$ ' "
              "bash --norc --noprofile -i" % (shell_quote(directory), env))
    pane.wait_text("$")
    pane.literal(shell_quote(GAME))
    pane.keys("Enter")
    return pane
