#!/usr/bin/env python3
"""Soak run: quendrax-sim over many seeds and every start level, thousands of frames of random keys.

Run under the sanitizer build, a crash, a sanitizer report or a leak fails it."""
import random
import subprocess
import sys

KEYS = "12346789qweadzxc5s0~_" + "_" * 30 + "6" * 10


def main():
    sim = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 4000
    rng = random.Random(20261222)
    total = 0
    for n in range(runs):
        level = 1 + n % 5
        seed = rng.randrange(2 ** 32)
        # Mostly idle keys with a lean to the right, rarely an Esc, so runs last and reach later levels.
        keys = "".join(rng.choice(KEYS) if rng.random() < 0.3 else "_" for _ in range(frames))
        keys = keys.replace("~", "_") if n % 7 else keys
        args = [sim, "--seed", str(seed), "--frames", str(frames), "--level", str(level),
                "--score", str(rng.choice([0, 5000, 2 ** 31 - 1, -2 ** 31])), "--keys", keys]
        if n % 10 == 0:
            args += ["--trace", "--screen"]
        p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if p.returncode != 0 or p.stderr:
            print("failed: seed %d level %d\n%s" % (seed, level, p.stderr.decode()[-3000:]))
            return 1
        total += int(p.stdout.split(b"\n", 1)[0].split()[1])
    print("soak: %d runs, %d frames, no fault" % (runs, total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
