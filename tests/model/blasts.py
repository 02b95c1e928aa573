# The model's explosions, fire and fragments: a mine or shell going off, the shrapnel and gore it
# scatters, soldiers killed by a hit or a blast, fire burning down and setting off mines.
"""Explosions, fire and fragments, for the rules model (tests/model/model.py)."""

from field import GORE, HEADING_STEP, HEIGHT, PLAYER, SHRAPNEL, on_field


def explode_at(bf, x, y):
    if on_field(x, y):
        bf.mine[x * HEIGHT + y] = 0
    scatter_fragments(bf, x, y, SHRAPNEL)
    rb = bf.random_below
    fire = bf.fire
    for cx in (x - 1, x, x + 1):
        for cy in (y - 1, y, y + 1):
            if on_field(cx, cy):
                fire[cx * HEIGHT + cy] = 1 + rb(3)


def scatter_fragments(bf, x, y, kind):
    rb = bf.random_below
    n = rb(5)
    flags = [False] * 8
    for _ in range(n + 1):
        d = rb(8)
        if not flags[d]:
            flags[d] = True
            spawn_fragment(bf, x, y, kind, d)


def spawn_fragment(bf, x, y, kind, heading):
    if kind == SHRAPNEL:
        rng = 5 + bf.random_below(3)
    elif kind == GORE:
        rng = 1 + bf.random_below(2)
    else:
        rng = -1
    bf.fragments.append([kind, x, y, heading, rng])


def kill_by_hit(bf, x, y, j):
    if bf.soldiers[j][0] == PLAYER:
        bf.countdown = 1
    bf.body[x * HEIGHT + y] = 1
    del bf.soldiers[j]


def kill_by_blast(bf, j):
    s = bf.soldiers[j]
    if s[0] == PLAYER:
        bf.countdown = 1
    sx, sy = s[1], s[2]
    bf.blood[sx * HEIGHT + sy] = 1
    scatter_fragments(bf, sx, sy, GORE)
    del bf.soldiers[j]


def update_fragment(bf, i):
    f = bf.fragments[i]
    kind, fx, fy = f[0], f[1], f[2]
    soldiers = bf.soldiers
    hit = -1
    for j in range(len(soldiers)):
        s = soldiers[j]
        if s[1] == fx and s[2] == fy:
            hit = j
            break
    if hit >= 0:
        if kind == SHRAPNEL:
            if bf.random_below(2) == 0:
                kill_by_blast(bf, hit)
            else:
                kill_by_hit(bf, fx, fy, hit)
        elif kind == GORE:
            if bf.random_below(2) == 1:
                kill_by_hit(bf, fx, fy, hit)
        else:
            kill_by_hit(bf, fx, fy, hit)
        del bf.fragments[i]
        return
    if f[4] == 0:
        cell = fx * HEIGHT + fy
        if kind == SHRAPNEL:
            if bf.random_below(2) == 1:
                bf.scorch[cell] = 1
            if bf.random_below(2) == 1:
                bf.blood[cell] = 1
        elif kind == GORE:
            if bf.random_below(2) == 1:
                bf.blood[cell] = 1
        del bf.fragments[i]
        return
    if not on_field(fx, fy):
        del bf.fragments[i]
        return
    if bf.tick == 0:
        if f[4] > 0:
            f[4] -= 1
        dx, dy = HEADING_STEP[f[3]]
        f[1] += dx
        f[2] += dy
    if not on_field(f[1], f[2]):
        del bf.fragments[i]


def burn_cell(bf, x, y):
    cell = x * HEIGHT + y
    if bf.fire[cell] == 0:
        return
    if bf.mine[cell]:
        if bf.random_below(10) == 0:
            explode_at(bf, x, y)
    soldiers = bf.soldiers
    i = 0
    while i < len(soldiers):
        s = soldiers[i]
        if s[1] == x and s[2] == y:
            kill_by_blast(bf, i)
        i += 1
    bf.fire[cell] -= 1
    if bf.fire[cell] == 0:
        if bf.random_below(2) == 0:
            bf.scorch[cell] = 1


def check_mine(bf, i):
    s = bf.soldiers[i]
    if bf.mine[s[1] * HEIGHT + s[2]] == 1:
        explode_at(bf, s[1], s[2])
