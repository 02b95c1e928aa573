#!/usr/bin/env python3
"""Plans a key string that walks the player through the minefield to the goal line, one step a frame.

Used to make golden runs that win levels: it replays the keys so far through quendrax-sim, reads
the state, and picks the next step along a mine- and fire-free path (breadth first, eight ways)."""
import collections
import subprocess
import sys

STEPS = {(-1, -1): "7", (0, -1): "8", (1, -1): "9", (-1, 0): "4", (1, 0): "6", (-1, 1): "1", (0, 1): "2", (1, 1): "3"}


def state(sim, args, keys):
    out = subprocess.run([sim] + args + ["--frames", str(len(keys)), "--keys", keys],
                         stdout=subprocess.PIPE, check=True).stdout.decode().splitlines()
    info = dict(l.split(" ", 1) for l in out[:8])
    soldiers = [l.split()[1:] for l in out if l.startswith("soldier ")]
    blocked = set()
    for l in out:
        if l.startswith("cell "):
            _, x, y, mine, _s, _b, fire, _body = l.split()
            if mine == "1" or fire != "0":
                blocked.add((int(x), int(y)))
    return info, soldiers, blocked


def next_step(soldiers, blocked):
    px, py = int(soldiers[0][1]), int(soldiers[0][2])
    others = {(int(s[1]), int(s[2])) for s in soldiers[1:]}
    start = (px, py)
    prev = {start: None}
    queue = collections.deque([start])
    while queue:
        cell = queue.popleft()
        if cell[0] == 79:
            while prev[cell] != start:
                cell = prev[cell]
            return STEPS[(cell[0] - px, cell[1] - py)]
        for dx, dy in sorted(STEPS, key=lambda d: -d[0]):
            n = (cell[0] + dx, cell[1] + dy)
            if 0 <= n[0] < 80 and 0 <= n[1] < 25 and n not in prev and n not in blocked and n not in others:
                prev[n] = cell
                queue.append(n)
    return "_"


def main():
    sim, levels = sys.argv[1], int(sys.argv[2])
    args = sys.argv[3:]
    keys = ""
    start_level = None
    while len(keys) < 5000:
        info, soldiers, blocked = state(sim, args, keys)
        level = int(info["level"])
        start_level = start_level or level
        if info["outcome"] != "playing" or level - start_level >= levels:
            break
        if not soldiers or soldiers[0][0] != "Player":
            break
        keys += next_step(soldiers, blocked)
    print(keys)


if __name__ == "__main__":
    main()
