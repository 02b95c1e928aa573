#!/usr/bin/env python3
"""The console's table of cases (cases.txt) on a console in a real terminal: quendrax-console-probe plays
each case in a tmux pane of 80 x 25, and what the pane shows is held against the table. The same
runner serves the curses console and the Windows console under Wine.

usage: run_table.py [--no-resize REASON] CASES PROBE [WRAPPER...]
  e.g. run_table.py cases.txt build/tests/quendrax-console-probe
       run_table.py cases.txt build/windows/quendrax-console-probe.exe wine
The environment passed to the probe is LANG=C.UTF-8 and, for Wine, WINEPREFIX, WINEDEBUG and HOME.
--no-resize leaves the resizes out, saying why, for a console that cannot see them."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

# How long a case may take to show: Wine starts slowly, and the machine may be loaded.
SHOW_TIMEOUT = 20.0
# Between two keys: each is read on its own, as a player presses them.
KEY_GAP = 0.08


def words(line):
    """Plain words, or text in double quotes (which holds no double quote), as the C++ reader splits them."""
    return [quoted if plain == "" else plain for quoted, plain in re.findall(r'"([^"]*)"|(\S+)', line)]


def load(path):
    """The table as a list of sections: ("write", name, puts, sees), ("keys", nodelay, [(name, acts)] with
    ("resize", (w, h))), ("alert", text, caption, detail, sees, ignore, dismiss)."""
    sections = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            w = words(line)
            what = w[0]
            if what == "write":
                sections.append({"kind": "write", "name": w[1], "sees": []})
            elif what == "put":
                pass  # the probe writes them
            elif what == "see":
                sections[-1]["sees"].append((int(w[1]), int(w[2]), w[3]))
            elif what == "keys":
                sections.append({"kind": "keys", "nodelay": w[1] == "nodelay", "keys": []})
            elif what == "key":
                sections[-1]["keys"].append((w[1], w[3]))
            elif what == "resize":
                sections[-1]["keys"].append(("resize", (int(w[1]), int(w[2]))))
            elif what == "alert":
                sections.append({"kind": "alert", "text": w[1], "caption": w[2], "detail": w[3], "sees": [],
                                 "ignore": [], "dismiss": None})
            elif what == "ignore":
                sections[-1]["ignore"] = w[1:]
            elif what == "dismiss":
                sections[-1]["dismiss"] = w[1]
            else:
                raise SystemExit("%s: not a line of the table: %r" % (path, line))
    # The probe plays writes, then key sections, then alerts, each in the table's order.
    order = {"write": 0, "keys": 1, "alert": 2}
    return sorted(sections, key=lambda s: order[s["kind"]])


def expected_screen(sees):
    rows = [[" "] * 80 for _ in range(25)]
    for row, column, text in sees:
        for i, ch in enumerate(text):
            rows[row][column + i] = ch
    return ["".join(r) for r in rows]


# The terminal's line-drawing characters (its alternate character set) as the pictures they stand for.
LINE_DRAWING = {"l": "\u250c", "k": "\u2510", "m": "\u2514", "j": "\u2518", "q": "\u2500", "x": "\u2502"}


def pane_rows(pane):
    rows = ["".join(LINE_DRAWING.get(c[0], c[0]) if c[4] else c[0] for c in row) for row in harness.cells(pane)][:25]
    return [(r + " " * 80)[:80] for r in rows] + [" " * 80] * (25 - len(rows))


def wait_rows(pane, condition, what, timeout=SHOW_TIMEOUT):
    deadline = time.time() + timeout
    rows = []
    while time.time() < deadline:
        rows = pane_rows(pane)
        if condition(rows):
            return rows
        time.sleep(0.03)
    raise AssertionError("timed out waiting for %s; the pane showed:\n%s" % (what, "\n".join(rows)))


def press(pane, name):
    if name.startswith("\\e"):
        pane.literal("\x1b" + name[2:])
    elif len(name) == 1:
        pane.literal(name)
    else:
        pane.keys(name)


def run_write(pane, section, problems):
    want = expected_screen(section["sees"])
    try:
        wait_rows(pane, lambda rows: rows == want, "write case %s" % section["name"])
    except AssertionError:
        got = pane_rows(pane)
        diff = ["row %d: want %r, got %r" % (i, want[i].rstrip(), got[i].rstrip()) for i in range(25) if want[i] != got[i]]
        problems.append("write %s: %s" % (section["name"], "; ".join(diff)))
    press(pane, "n")


def run_keys(pane, section, problems, resize=True):
    title = "keys nodelay" if section["nodelay"] else "keys waiting"
    wait_rows(pane, lambda rows: rows[0].rstrip() == title, repr(title))
    wanted = []
    for name, acts in section["keys"]:
        if name == "resize":
            if not resize:
                continue
            width, height = acts
            pane.tmux("resize-window", "-t", "game", "-x", str(width), "-y", str(height))
        else:
            press(pane, name)
            if acts != "none":
                wanted.append((name, acts))
        # An Esc is told from the start of a sequence by the time after it.
        time.sleep(KEY_GAP * (3 if name == "Escape" else 1))
    press(pane, ".")
    wanted.append((".", "."))
    try:
        rows = wait_rows(pane, lambda rows: any(r.rstrip().endswith(": .") for r in rows), "the closing '.'")
    except AssertionError as e:
        problems.append("%s: %s" % (title, e))
        return
    lines = ["%d: %s" % (i + 1, acts) for i, (_, acts) in enumerate(wanted)]

    def reads(rows):
        return [r.rstrip() for r in rows[1:] if r.strip()]

    # The closing '.' may reach the terminal before the reads above it (Wine's console writes a screen
    # in pieces): they are given a moment to come before what is missing counts.
    try:
        rows = wait_rows(pane, lambda rows: reads(rows) == lines, "every read", timeout=3.0)
    except AssertionError:
        rows = pane_rows(pane)
    got = reads(rows)
    for i, (name, _) in enumerate(wanted):
        seen = got[i] if i < len(got) else "nothing"
        if seen != lines[i]:
            problems.append("%s: key %d (%s): want %r, got %r" % (title, i + 1, name, lines[i], seen))
    if len(got) > len(wanted):
        problems.append("%s: %d reads for %d keys: %r" % (title, len(got), len(wanted), got))
    if not any(r.rstrip() == lines[-1] for r in rows):
        problems.append("%s: the closing '.' was not read last" % title)
    press(pane, "n")


def box_shown(sees):
    def shown(rows):
        return all(rows[row][column:column + len(text)] == text for row, column, text in sees)
    return shown


def run_alert(pane, section, number, problems):
    sees = section["sees"]
    what = "alert %d" % number
    try:
        wait_rows(pane, box_shown(sees), what)
    except AssertionError as e:
        problems.append(str(e))
        return
    for name in section["ignore"]:
        press(pane, name)
        time.sleep(0.3)
        if not box_shown(sees)(pane_rows(pane)):
            problems.append("%s: key %s dismissed it or changed the box:\n%s" % (what, name, "\n".join(pane_rows(pane))))
            return
    press(pane, section["dismiss"])
    done = "alert %d dismissed" % number
    try:
        wait_rows(pane, lambda rows: rows[0].rstrip() == done, repr(done))
    except AssertionError as e:
        problems.append("%s: %s did not dismiss it: %s" % (what, section["dismiss"], e))
        return
    # The terminal may show the new top line before the rest of the redraw has reached it (Wine writes
    # a screen in several pieces), so the box is given a moment to go before it counts as stayed.
    try:
        wait_rows(pane, lambda rows: rows[0].rstrip() == done and not any(r.strip() for r in rows[1:]),
                  "the box to go", timeout=3.0)
    except AssertionError as e:
        problems.append("%s: the box stayed after it was dismissed: %s" % (what, e))
    press(pane, "n")


def main():
    args = sys.argv[1:]
    no_resize = None
    if args[:1] == ["--no-resize"] and len(args) > 1:
        no_resize, args = args[1], args[2:]
    if len(args) < 2:
        sys.exit(__doc__)
    cases, probe = os.path.abspath(args[0]), os.path.abspath(args[1])
    wrapper = args[2:]
    if no_resize:
        print("resizes left out: %s" % no_resize)
    env = {"LANG": "C.UTF-8"}
    for name in ("WINEPREFIX", "WINEDEBUG", "HOME"):
        if name in os.environ:
            env[name] = os.environ[name]
    command = " ".join(harness.shell_quote(w) for w in wrapper + [probe, "table", cases])
    sections = load(cases)
    problems = []
    with harness.Pane(env=env, command=command) as pane:
        alerts = 0
        for section in sections:
            if section["kind"] == "write":
                run_write(pane, section, problems)
            elif section["kind"] == "keys":
                run_keys(pane, section, problems, resize=not no_resize)
            else:
                alerts += 1
                run_alert(pane, section, alerts, problems)
        try:
            wait_rows(pane, lambda rows: rows[0].rstrip() == "table done", "the end of the table")
            press(pane, "n")
            status = pane.exit_status(timeout=SHOW_TIMEOUT)
            if status != 0:
                problems.append("the probe ended with status %d" % status)
        except AssertionError as e:
            problems.append(str(e))
    for p in problems:
        print(p)
    if problems:
        sys.exit("%d problems with the console's table of cases" % len(problems))
    print("the console agrees with its table: %d sections" % len(sections))


if __name__ == "__main__":
    main()
