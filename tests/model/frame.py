# The model's frame: the key read as a step, the behaviours, the sky's chances, the passes over mines,
# fire, fragments and airborne things in their order, and the level's end, score and countdown.
"""One frame of play, for the rules model (tests/model/model.py)."""

from airborne import spawn_bomber, spawn_shell, update_airborne
from blasts import burn_cell, check_mine, update_fragment
from field import GOAL, HEIGHT, PLAYER, WIDTH, wrap32
from soldiers import run_behaviour, step_soldier

# Low bytes of arrow and keypad key codes -> the characters they stand for.
KEY_TRANSLATION = {
    2: ord('2'), 3: ord('8'), 4: ord('4'), 5: ord('6'),
    193: ord('7'), 194: ord('8'), 195: ord('9'), 196: ord('4'), 197: ord('5'),
    198: ord('6'), 199: ord('1'), 200: ord('2'), 201: ord('3'),
    250: ord('0'), 206: ord('.'), 203: 10, 209: ord('+'), 208: ord('-'),
    207: ord('*'), 202: ord('/'),
}


def play_frame(bf, key):
    """One frame with the given key byte; returns None, 'won' or 'lost'."""
    key = KEY_TRANSLATION.get(key, key)
    soldiers = bf.soldiers
    if soldiers and soldiers[0][0] == PLAYER:
        step_soldier(bf, key, 0)
    if bf.tick == 0:
        i = 0
        while i < len(soldiers):
            run_behaviour(bf, i)
            i += 1
    if bf.random_below(100) < bf.shell_chance:
        spawn_shell(bf)
    if bf.random_below(100) < bf.bomber_chance:
        spawn_bomber(bf)
    # Mine pass.
    i = 0
    while i < len(soldiers):
        check_mine(bf, i)
        i += 1
    # Burn pass, column by column; skipped outright when nothing burns.
    fire = bf.fire
    if any(fire):
        for x in range(WIDTH):
            base = x * HEIGHT
            for y in range(HEIGHT):
                if fire[base + y]:
                    burn_cell(bf, x, y)
    # Fragment pass.
    fragments = bf.fragments
    i = 0
    while i < len(fragments):
        update_fragment(bf, i)
        i += 1
    # Airborne pass.
    airborne = bf.airborne
    i = 0
    while i < len(airborne):
        update_airborne(bf, i)
        i += 1
    if key == 27:
        soldiers.clear()
        fragments.clear()
        return 'lost'
    if soldiers and soldiers[0][0] == PLAYER and soldiers[0][1] == GOAL:
        soldiers.clear()
        fragments.clear()
        return 'won'
    bf.score = wrap32(bf.score - 1)
    if bf.score < bf.floor:
        bf.score = bf.floor
    bf.tick = (bf.tick + 1) % 15
    if bf.countdown > 0 and bf.tick == 0:
        bf.countdown = wrap32(bf.countdown + 1)
        if bf.countdown > 10:
            return 'lost'
    return None
