# The model's airborne things: shells that arc over the field, bombers that cross it and the bombs
# they drop, each going off where it comes down.
"""Shells, bombers and bombs, for the rules model (tests/model/model.py)."""

from blasts import explode_at
from field import BOMB, BOMBER, SHELL


def spawn_shell(bf):
    rb = bf.random_below
    a = rb(6)
    b = rb(20)
    c = rb(30)
    bf.airborne.append([SHELL, 80 + a, 5 + b, 5 + c, 0, 5 + b])


def spawn_bomber(bf):
    bf.airborne.append([BOMBER, 73, 1 + bf.random_below(21), 4, 0, 0])


def update_airborne(bf, i):
    o = bf.airborne[i]
    kind = o[0]
    if kind == SHELL:
        if bf.tick == 0:
            if o[4] < o[3]:
                o[1] -= 1
                o[2] -= 1
                o[4] += 1
            else:
                o[1] -= 1
                o[2] += 1
        if o[2] == o[5]:
            explode_at(bf, o[1], o[2])
            del bf.airborne[i]
    elif kind == BOMB:
        if bf.tick == 0:
            if o[4] < o[3]:
                o[2] += 1
                o[4] += 1
            else:
                explode_at(bf, o[1], o[2])
                del bf.airborne[i]
    elif kind == BOMBER:
        if bf.tick == 0:
            if o[1] > 4:
                o[1] -= 1
                if bf.random_below(5) == 0:
                    bf.airborne.append([BOMB, o[1], o[2], o[3], 0, 0])
            else:
                del bf.airborne[i]
