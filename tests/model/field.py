# The model's field: its size, the kinds of things on it, the level table, the battlefield's state and
# its random numbers, and each level's settings and generation (mines, the player, the other soldiers).
"""The field and its generation, for the rules model (tests/model/model.py)."""

WIDTH = 80
HEIGHT = 25
GOAL = 79
CELLS = WIDTH * HEIGHT

# Soldier kinds.
PLAYER, WANDERER, CHASER, GUNNER = 1, 2, 3, 4
SOLDIER_NAMES = {PLAYER: "Player", WANDERER: "Wanderer", CHASER: "Chaser", GUNNER: "Gunner"}
# Fragment kinds.
SHRAPNEL, GORE, BULLET = 0, 1, 2
FRAGMENT_NAMES = {SHRAPNEL: "Shrapnel", GORE: "Gore", BULLET: "Bullet"}
# Airborne kinds.
SHELL, BOMB, BOMBER = 0, 1, 2
AIRBORNE_NAMES = {SHELL: "Shell", BOMB: "Bomb", BOMBER: "Bomber"}

# Heading -> (dx, dy), clockwise from up-left.
HEADING_STEP = ((-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0))


def wrap32(v):
    """Two's-complement wrap to a signed 32-bit value."""
    v &= 0xFFFFFFFF
    return v - 0x100000000 if v & 0x80000000 else v


def on_field(x, y):
    return 0 <= x < WIDTH and 0 <= y < HEIGHT


# Level table: bonus, floor step (None = fixed floor 100), mineChance,
# wanderer spread/base, chaser spread/base, gunner spread/base, shellChance, bomberChance.
LEVEL_TABLE = {
    1: (5000, None, 10, 10, 20, -1, 0, -1, 0, -1, -1),
    2: (10000, 500, 15, 20, 20, 10, 20, -1, 0, -1, -1),
    3: (15000, 1000, 15, 30, 20, 20, 10, 5, 1, -1, -1),
    4: (20000, 2000, 15, 30, 20, 20, 10, 5, 5, 5, -1),
    5: (30000, 3000, 20, 30, 20, 20, 10, 20, 5, 5, 1),
}
LAST_LEVEL = max(LEVEL_TABLE)


class Battlefield:
    """The whole state of a game: a record the rules' functions take as bf. Its one method is the
    random number generator, which every rule draws from."""

    def __init__(self, seed):
        self.rng = seed & 0xFFFFFFFF
        self.mine = bytearray(CELLS)
        self.scorch = bytearray(CELLS)
        self.blood = bytearray(CELLS)
        self.fire = bytearray(CELLS)
        self.body = bytearray(CELLS)
        self.soldiers = []   # [kind, x, y]
        self.fragments = []  # [kind, x, y, heading, range]
        self.airborne = []   # [kind, x, y, limit, steps, originY]
        self.score = 0
        self.level = 1
        self.tick = 0
        self.countdown = 0
        # Settings the levels leave unset start at 0; they are never read then.
        self.bonus = 0
        self.floor = 0
        self.mine_chance = 0
        self.wanderer_spread = self.wanderer_base = 0
        self.chaser_spread = self.chaser_base = 0
        self.gunner_spread = self.gunner_base = 0
        self.shell_chance = -1
        self.bomber_chance = -1

    def random_below(self, n):
        self.rng = ((self.rng * 907725 + 99979777) & 0xFFFFFFFF) & 0x7FFFFFFF
        return (self.rng * n) >> 31


def set_level_settings(bf):
    (bonus, step, mines, ws, wb, cs, cb, gs, gb, shell, bomber) = LEVEL_TABLE[bf.level]
    a = bf.score
    bf.bonus = bonus
    bf.floor = 100 if step is None else wrap32(a + step)
    bf.mine_chance = mines
    bf.wanderer_spread, bf.wanderer_base = ws, wb
    if cs != -1:
        bf.chaser_base = cb
    bf.chaser_spread = cs
    if gs != -1:
        bf.gunner_base = gb
    bf.gunner_spread = gs
    bf.shell_chance = shell
    bf.bomber_chance = bomber


def generate_level(bf):
    mine = bf.mine
    for i in range(CELLS):
        mine[i] = 0
        bf.scorch[i] = 0
        bf.blood[i] = 0
        bf.fire[i] = 0
    rb = bf.random_below
    chance = bf.mine_chance
    for x in range(GOAL):
        base = x * HEIGHT
        for y in range(HEIGHT):
            if rb(100) < chance:
                mine[base + y] = 1
    # The player, on a free cell of column 0.
    if all(mine[y] for y in range(HEIGHT)):
        y = rb(HEIGHT)
        mine[y] = 0
    else:
        y = rb(HEIGHT)
        while mine[y]:
            y = rb(HEIGHT)
    bf.soldiers.append([PLAYER, 0, y])
    place_kind(bf, bf.wanderer_spread, bf.wanderer_base, WANDERER)
    place_kind(bf, bf.chaser_spread, bf.chaser_base, CHASER)
    place_kind(bf, bf.gunner_spread, bf.gunner_base, GUNNER)


def place_kind(bf, spread, base, kind):
    if spread == -1:
        return
    rb = bf.random_below
    n = 0
    while True:
        bound = (rb(spread) + base) & 0xFFFFFFFF
        if not n < bound:
            return
        x = rb(WIDTH)
        y = rb(HEIGHT)
        while bf.mine[x * HEIGHT + y]:
            x = rb(WIDTH)
            y = rb(HEIGHT)
        bf.soldiers.append([kind, x, y])
        n += 1
