#!/usr/bin/env python3
"""Golden runs: replays each case of cases.txt through quendrax-sim and diffs its output with the stored one."""
import difflib
import os
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def cases():
    with open(os.path.join(HERE, "cases.txt")) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, args = line.split(None, 1)
                yield name, shlex.split(args)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: check.py path/to/quendrax-sim [--regen]")
    sim, regen = os.path.abspath(sys.argv[1]), "--regen" in sys.argv[2:]
    failed = 0
    for name, args in cases():
        # From this folder, where the recordings that cases replay lie.
        out = subprocess.run([sim] + args, stdout=subprocess.PIPE, check=True, cwd=HERE).stdout.decode()
        path = os.path.join(HERE, name + ".out")
        if regen:
            with open(path, "w") as f:
                f.write(out)
            continue
        with open(path) as f:
            want = f.read()
        if out != want:
            failed += 1
            diff = difflib.unified_diff(want.splitlines(), out.splitlines(), "expected", "got", lineterm="", n=1)
            print("%s differs:\n%s" % (name, "\n".join(list(diff)[:30])))
    if not regen and os.path.exists("/dev/full"):
        # Output that cannot be written makes a failed run, said on standard error.
        with open("/dev/full", "w") as full:
            p = subprocess.run([sim, "--seed", "1", "--frames", "50", "--trace"], stdout=full, stderr=subprocess.PIPE)
        if p.returncode != 1 or b"could not write standard output" not in p.stderr:
            failed += 1
            print("a run writing to a full disk: status %d, %r" % (p.returncode, p.stderr))
    if failed:
        sys.exit("%d golden run(s) differ" % failed)
    print("golden runs agree" if not regen else "golden runs written")


if __name__ == "__main__":
    main()
