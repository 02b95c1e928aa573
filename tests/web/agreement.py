#!/usr/bin/env python3
"""The rules in WebAssembly agree with the native ones: quendrax-sim built by Emscripten and run under
Node.js prints byte for byte what the native driver prints (standard output, standard error and exit
status), on every golden run, on generated cases over all levels, and on bad command lines.

usage: agreement.py NATIVE_SIM NODE WEB_SIM_JS [CASES]"""
import concurrent.futures
import os
import random
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "golden", "cases.txt")

# Mostly no key, a lean to the right, the step keys of both kinds, no-steps, and a rare Esc.
KEYS = "12346789qweadzxc5s0~" + "6" * 12
SCORES = [0, 1, 5000, -1, 2 ** 31 - 1, -2 ** 31, 2 ** 31 - 200]

BAD_LINES = [
    [],
    ["--seed", "1"],
    ["--seed", "4294967296", "--frames", "1"],
    ["--seed", "1", "--frames", "-1"],
    ["--seed", "1", "--frames", "1", "--level", "6"],
    ["--seed", "1", "--frames", "1", "--score", "2147483648"],
    ["--seed", "1", "--frames", "1", "--keys", "ab\tc"],
    ["--seed", "1", "--frames", "1", "--what"],
]


def golden_cases():
    with open(GOLDEN) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, args = line.split(None, 1)
                yield "golden " + name, shlex.split(args)


def generated_cases(count):
    rnd = random.Random(20261222)
    for n in range(count):
        frames = rnd.choice([0, 1, 15, 150, 600, 1500, 3000])
        busy = rnd.random()
        keys = "".join(rnd.choice(KEYS) if rnd.random() < busy else "_" for _ in range(frames))
        if n % 5:
            keys = keys.replace("~", "_")  # most runs play on past an Esc-free start
        args = ["--seed", str(rnd.randrange(2 ** 32)), "--frames", str(frames),
                "--level", str(1 + n % 5), "--score", str(rnd.choice(SCORES + [rnd.randrange(-10 ** 6, 10 ** 6)]))]
        if keys:
            args += ["--keys", keys]
        if n % 3 == 0:
            args.append("--trace")
        if n % 2 == 0:
            args.append("--screen")
        yield "generated %d" % n, args


def run(command):
    p = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return p.returncode, p.stdout, p.stderr


def first_difference(a, b, other):
    for i, (x, y) in enumerate(zip(a.split(b"\n"), b.split(b"\n"))):
        if x != y:
            return "line %d: native %r, %s %r" % (i + 1, x[:120], other, y[:120])
    return "lengths %d and %d bytes" % (len(a), len(b))


def shown(output):
    """The end of an output, as a report shows it."""
    return repr(output[-600:]) if output else "nothing"


def difference(want, got, other, name, args):
    """What differs between the native run and the other's, with what the other wrote; None when
    they agree."""
    if want == got:
        return None
    parts = ("exit status", "standard output", "standard error")
    part, w, g = next((p, w, g) for p, w, g in zip(parts, want, got) if w != g)
    detail = first_difference(w, g, other) if part != "exit status" else "%d and %d" % (w, g)
    return "%s (%s): %s differs, %s\n  %s wrote %d bytes to standard output, ending %s\n  and to standard " \
        "error %s" % (name, shlex.join(args)[:200], part, detail, other, len(got[1]), shown(got[1][-200:]),
                      shown(got[2]))


def compare(native, other_command, other, not_started, name, args):
    """The case through both; a difference, or None. When not_started says the other program never
    ran (the run that carries it, not the program, failed: see agree), the case is run once more, and
    a start that fails once is noted, not counted."""
    want = run([native] + args)
    got = run(other_command + args)
    problem = difference(want, got, other, name, args)
    if problem is None or not_started is None or not not_started(got):
        return problem, None
    again = run(other_command + args)
    second = difference(want, again, other, name, args)
    note = "%s: the %s program did not start once (%s); run again, it %s" % (
        name, other, not_started(got), "agreed" if second is None else "failed again")
    return (None if second is None else problem + "\n  and again: " + second), note


def agree(native, other_command, other, count, workers, not_started=None):
    """Every golden run, count generated cases and the bad command lines, through the native driver and
    other_command (the other build, named other in the report), workers at a time. Exits with the
    differences, if any. not_started, given a run of other_command (status, output, error), says how
    the program failed to start, or None when the program itself ran; a case whose run did not start
    is run once more."""
    cases = list(golden_cases())
    cases += list(generated_cases(count))
    cases += [("bad line %d" % i, args) for i, args in enumerate(BAD_LINES)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        results = list(pool.map(lambda c: compare(native, other_command, other, not_started, *c), cases))
    for _, note in results:
        if note:
            print(note)
    problems = [p for p, _ in results if p]
    for p in problems:
        print(p)
    if problems:
        sys.exit("%d of %d cases differ between the native and the %s driver" % (len(problems), len(cases), other))
    print("native and %s drivers agree on %d cases" % (other, len(cases)))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    native, node, web_js = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 300
    agree(native, [node, web_js], "WebAssembly", count, os.cpu_count() or 2)


if __name__ == "__main__":
    main()
