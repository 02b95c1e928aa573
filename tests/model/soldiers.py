# The model's soldiers: a step by key, and each kind's behaviour (the wanderer's random steps, the
# chaser's steps towards the player, the gunner's aim and shot).
"""Soldiers' steps and behaviours, for the rules model (tests/model/model.py)."""

from blasts import spawn_fragment
from field import BULLET, CHASER, GUNNER, HEIGHT, PLAYER, WANDERER, WIDTH

# Step key -> (dx, dy); both the keypad digits and the letter block.
STEP_KEYS = {}
for _chars, _d in (("7q", (-1, -1)), ("8w", (0, -1)), ("9e", (1, -1)), ("4a", (-1, 0)),
                   ("6d", (1, 0)), ("1z", (-1, 1)), ("2x", (0, 1)), ("3c", (1, 1))):
    for _c in _chars:
        STEP_KEYS[ord(_c)] = _d

# Random step draw -> letter key.
RANDOM_STEP_KEYS = [ord(c) for c in "qweadzxc"]


def step_soldier(bf, key, index):
    soldiers = bf.soldiers
    s = soldiers[index]
    ox, oy = s[1], s[2]
    d = STEP_KEYS.get(key)
    if d is not None:
        nx, ny = ox + d[0], oy + d[1]
        if 0 <= nx < WIDTH and 0 <= ny < HEIGHT:
            s[1], s[2] = nx, ny
    j = 0
    while j < len(soldiers):
        if j != index:
            o = soldiers[j]
            if o[1] == s[1] and o[2] == s[2]:
                s[1], s[2] = ox, oy
        j += 1


def run_behaviour(bf, index):
    kind = bf.soldiers[index][0]
    if kind == PLAYER:
        return
    if bf.random_below(2) != 0:
        return
    if kind == WANDERER:
        random_step(bf, index)
    elif kind == CHASER:
        chase(bf, index)
    elif kind == GUNNER:
        if bf.random_below(100) < 75:
            aim_and_fire(bf, index)
        else:
            random_step(bf, index)


def random_step(bf, index):
    step_soldier(bf, RANDOM_STEP_KEYS[bf.random_below(8)], index)


def chase(bf, index):
    rb = bf.random_below
    if rb(2) == 0:
        random_step(bf, index)
        return
    soldiers = bf.soldiers
    while True:
        stepped = False
        tested = False
        p, m = soldiers[0], soldiers[index]
        if p[1] < m[1]:
            tested = True
            if rb(2) == 0:
                step_soldier(bf, ord('a'), index)
                stepped = True
        p, m = soldiers[0], soldiers[index]
        if p[1] > m[1]:
            tested = True
            if rb(2) == 0:
                step_soldier(bf, ord('d'), index)
                stepped = True
        p, m = soldiers[0], soldiers[index]
        if p[2] < m[2]:
            tested = True
            if rb(2) == 0:
                step_soldier(bf, ord('w'), index)
                stepped = True
        p, m = soldiers[0], soldiers[index]
        if p[2] > m[2]:
            tested = True
            if rb(2) == 0:
                step_soldier(bf, ord('x'), index)
                return
        if stepped:
            return
        # On the target's own cell no test holds and nothing would ever change.
        if not tested:
            return


def aim_and_fire(bf, index):
    p = bf.soldiers[0]
    g = bf.soldiers[index]
    px, py, gx, gy = p[1], p[2], g[1], g[2]
    if px == gx and py < gy:
        spawn_fragment(bf, gx, gy - 1, BULLET, 1)
    elif px == gx and py > gy:
        spawn_fragment(bf, gx, gy + 1, BULLET, 5)
    elif py == gy and px < gx:
        spawn_fragment(bf, gx - 1, gy, BULLET, 7)
    elif py == gy and px > gx:
        spawn_fragment(bf, gx + 1, gy, BULLET, 3)
    elif abs(px - gx) == abs(py - gy):
        if px < gx and py < gy:
            spawn_fragment(bf, gx - 1, gy - 1, BULLET, 0)
        elif px > gx and py < gy:
            spawn_fragment(bf, gx + 1, gy - 1, BULLET, 2)
        elif px > gx and py > gy:
            spawn_fragment(bf, gx + 1, gy + 1, BULLET, 4)
        elif px < gx and py > gy:
            spawn_fragment(bf, gx - 1, gy + 1, BULLET, 6)
