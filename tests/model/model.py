#!/usr/bin/env python3
# An independent Python model of the battlefield rules, with the headless driver's command line and output.
"""Plays QUENDRAX without a terminal, the way quendrax-sim does, from the game's
rules alone, so that the two can be compared line by line.

    model.py --seed N --frames N [--level L] [--score A] [--keys STRING] [--trace] [--screen]
"""

import sys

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

# Step key -> (dx, dy); both the keypad digits and the letter block.
STEP_KEYS = {}
for _chars, _d in (("7q", (-1, -1)), ("8w", (0, -1)), ("9e", (1, -1)), ("4a", (-1, 0)),
                   ("6d", (1, 0)), ("1z", (-1, 1)), ("2x", (0, 1)), ("3c", (1, 1))):
    for _c in _chars:
        STEP_KEYS[ord(_c)] = _d

# Random step draw -> letter key.
RANDOM_STEP_KEYS = [ord(c) for c in "qweadzxc"]

# Low bytes of arrow and keypad key codes -> the characters they stand for.
KEY_TRANSLATION = {
    2: ord('2'), 3: ord('8'), 4: ord('4'), 5: ord('6'),
    193: ord('7'), 194: ord('8'), 195: ord('9'), 196: ord('4'), 197: ord('5'),
    198: ord('6'), 199: ord('1'), 200: ord('2'), 201: ord('3'),
    250: ord('0'), 206: ord('.'), 203: 10, 209: ord('+'), 208: ord('-'),
    207: ord('*'), 202: ord('/'),
}

# Glyph code -> its picture.
GLYPH_PICTURES = {
    0: ' ', 1: '\u263A', 2: '\u263B', 4: '\u2666', 38: '&', 42: '*', 157: '\u00A5',
    174: '\u00AB', 176: '\u2591', 219: '\u2588', 220: '\u2584', 223: '\u2580', 249: '\u2219',
}

USAGE = ("usage: quendrax-sim --seed N --frames N [--level L] [--score A] "
         "[--keys STRING] [--trace] [--screen]")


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

    # ---- random numbers ----

    def random_below(self, n):
        self.rng = ((self.rng * 907725 + 99979777) & 0xFFFFFFFF) & 0x7FFFFFFF
        return (self.rng * n) >> 31

    # ---- level settings and generation ----

    def set_level_settings(self):
        (bonus, step, mines, ws, wb, cs, cb, gs, gb, shell, bomber) = LEVEL_TABLE[self.level]
        a = self.score
        self.bonus = bonus
        self.floor = 100 if step is None else wrap32(a + step)
        self.mine_chance = mines
        self.wanderer_spread, self.wanderer_base = ws, wb
        if cs != -1:
            self.chaser_base = cb
        self.chaser_spread = cs
        if gs != -1:
            self.gunner_base = gb
        self.gunner_spread = gs
        self.shell_chance = shell
        self.bomber_chance = bomber

    def generate_level(self):
        mine = self.mine
        for i in range(CELLS):
            mine[i] = 0
            self.scorch[i] = 0
            self.blood[i] = 0
            self.fire[i] = 0
        rb = self.random_below
        chance = self.mine_chance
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
        self.soldiers.append([PLAYER, 0, y])
        self.place_kind(self.wanderer_spread, self.wanderer_base, WANDERER)
        self.place_kind(self.chaser_spread, self.chaser_base, CHASER)
        self.place_kind(self.gunner_spread, self.gunner_base, GUNNER)

    def place_kind(self, spread, base, kind):
        if spread == -1:
            return
        rb = self.random_below
        n = 0
        while True:
            bound = (rb(spread) + base) & 0xFFFFFFFF
            if not n < bound:
                return
            x = rb(WIDTH)
            y = rb(HEIGHT)
            while self.mine[x * HEIGHT + y]:
                x = rb(WIDTH)
                y = rb(HEIGHT)
            self.soldiers.append([kind, x, y])
            n += 1

    # ---- keys and steps ----

    def step_soldier(self, key, index):
        soldiers = self.soldiers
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

    # ---- behaviours ----

    def run_behaviour(self, index):
        kind = self.soldiers[index][0]
        if kind == PLAYER:
            return
        if self.random_below(2) != 0:
            return
        if kind == WANDERER:
            self.random_step(index)
        elif kind == CHASER:
            self.chase(index)
        elif kind == GUNNER:
            if self.random_below(100) < 75:
                self.aim_and_fire(index)
            else:
                self.random_step(index)

    def random_step(self, index):
        self.step_soldier(RANDOM_STEP_KEYS[self.random_below(8)], index)

    def chase(self, index):
        rb = self.random_below
        if rb(2) == 0:
            self.random_step(index)
            return
        soldiers = self.soldiers
        while True:
            stepped = False
            tested = False
            p, m = soldiers[0], soldiers[index]
            if p[1] < m[1]:
                tested = True
                if rb(2) == 0:
                    self.step_soldier(ord('a'), index)
                    stepped = True
            p, m = soldiers[0], soldiers[index]
            if p[1] > m[1]:
                tested = True
                if rb(2) == 0:
                    self.step_soldier(ord('d'), index)
                    stepped = True
            p, m = soldiers[0], soldiers[index]
            if p[2] < m[2]:
                tested = True
                if rb(2) == 0:
                    self.step_soldier(ord('w'), index)
                    stepped = True
            p, m = soldiers[0], soldiers[index]
            if p[2] > m[2]:
                tested = True
                if rb(2) == 0:
                    self.step_soldier(ord('x'), index)
                    return
            if stepped:
                return
            # On the target's own cell no test holds and nothing would ever change.
            if not tested:
                return

    def aim_and_fire(self, index):
        p = self.soldiers[0]
        g = self.soldiers[index]
        px, py, gx, gy = p[1], p[2], g[1], g[2]
        if px == gx and py < gy:
            self.spawn_fragment(gx, gy - 1, BULLET, 1)
        elif px == gx and py > gy:
            self.spawn_fragment(gx, gy + 1, BULLET, 5)
        elif py == gy and px < gx:
            self.spawn_fragment(gx - 1, gy, BULLET, 7)
        elif py == gy and px > gx:
            self.spawn_fragment(gx + 1, gy, BULLET, 3)
        elif abs(px - gx) == abs(py - gy):
            if px < gx and py < gy:
                self.spawn_fragment(gx - 1, gy - 1, BULLET, 0)
            elif px > gx and py < gy:
                self.spawn_fragment(gx + 1, gy - 1, BULLET, 2)
            elif px > gx and py > gy:
                self.spawn_fragment(gx + 1, gy + 1, BULLET, 4)
            elif px < gx and py > gy:
                self.spawn_fragment(gx - 1, gy + 1, BULLET, 6)

    # ---- explosions, fire and fragments ----

    def explode_at(self, x, y):
        if on_field(x, y):
            self.mine[x * HEIGHT + y] = 0
        self.scatter_fragments(x, y, SHRAPNEL)
        rb = self.random_below
        fire = self.fire
        for cx in (x - 1, x, x + 1):
            for cy in (y - 1, y, y + 1):
                if on_field(cx, cy):
                    fire[cx * HEIGHT + cy] = 1 + rb(3)

    def scatter_fragments(self, x, y, kind):
        rb = self.random_below
        n = rb(5)
        flags = [False] * 8
        for _ in range(n + 1):
            d = rb(8)
            if not flags[d]:
                flags[d] = True
                self.spawn_fragment(x, y, kind, d)

    def spawn_fragment(self, x, y, kind, heading):
        if kind == SHRAPNEL:
            rng = 5 + self.random_below(3)
        elif kind == GORE:
            rng = 1 + self.random_below(2)
        else:
            rng = -1
        self.fragments.append([kind, x, y, heading, rng])

    def kill_by_hit(self, x, y, j):
        if self.soldiers[j][0] == PLAYER:
            self.countdown = 1
        self.body[x * HEIGHT + y] = 1
        del self.soldiers[j]

    def kill_by_blast(self, j):
        s = self.soldiers[j]
        if s[0] == PLAYER:
            self.countdown = 1
        sx, sy = s[1], s[2]
        self.blood[sx * HEIGHT + sy] = 1
        self.scatter_fragments(sx, sy, GORE)
        del self.soldiers[j]

    def update_fragment(self, i):
        f = self.fragments[i]
        kind, fx, fy = f[0], f[1], f[2]
        soldiers = self.soldiers
        hit = -1
        for j in range(len(soldiers)):
            s = soldiers[j]
            if s[1] == fx and s[2] == fy:
                hit = j
                break
        if hit >= 0:
            if kind == SHRAPNEL:
                if self.random_below(2) == 0:
                    self.kill_by_blast(hit)
                else:
                    self.kill_by_hit(fx, fy, hit)
            elif kind == GORE:
                if self.random_below(2) == 1:
                    self.kill_by_hit(fx, fy, hit)
            else:
                self.kill_by_hit(fx, fy, hit)
            del self.fragments[i]
            return
        if f[4] == 0:
            cell = fx * HEIGHT + fy
            if kind == SHRAPNEL:
                if self.random_below(2) == 1:
                    self.scorch[cell] = 1
                if self.random_below(2) == 1:
                    self.blood[cell] = 1
            elif kind == GORE:
                if self.random_below(2) == 1:
                    self.blood[cell] = 1
            del self.fragments[i]
            return
        if not on_field(fx, fy):
            del self.fragments[i]
            return
        if self.tick == 0:
            if f[4] > 0:
                f[4] -= 1
            dx, dy = HEADING_STEP[f[3]]
            f[1] += dx
            f[2] += dy
        if not on_field(f[1], f[2]):
            del self.fragments[i]

    def burn_cell(self, x, y):
        cell = x * HEIGHT + y
        if self.fire[cell] == 0:
            return
        if self.mine[cell]:
            if self.random_below(10) == 0:
                self.explode_at(x, y)
        soldiers = self.soldiers
        i = 0
        while i < len(soldiers):
            s = soldiers[i]
            if s[1] == x and s[2] == y:
                self.kill_by_blast(i)
            i += 1
        self.fire[cell] -= 1
        if self.fire[cell] == 0:
            if self.random_below(2) == 0:
                self.scorch[cell] = 1

    def check_mine(self, i):
        s = self.soldiers[i]
        if self.mine[s[1] * HEIGHT + s[2]] == 1:
            self.explode_at(s[1], s[2])

    # ---- airborne objects ----

    def spawn_shell(self):
        rb = self.random_below
        a = rb(6)
        b = rb(20)
        c = rb(30)
        self.airborne.append([SHELL, 80 + a, 5 + b, 5 + c, 0, 5 + b])

    def spawn_bomber(self):
        self.airborne.append([BOMBER, 73, 1 + self.random_below(21), 4, 0, 0])

    def update_airborne(self, i):
        o = self.airborne[i]
        kind = o[0]
        if kind == SHELL:
            if self.tick == 0:
                if o[4] < o[3]:
                    o[1] -= 1
                    o[2] -= 1
                    o[4] += 1
                else:
                    o[1] -= 1
                    o[2] += 1
            if o[2] == o[5]:
                self.explode_at(o[1], o[2])
                del self.airborne[i]
        elif kind == BOMB:
            if self.tick == 0:
                if o[4] < o[3]:
                    o[2] += 1
                    o[4] += 1
                else:
                    self.explode_at(o[1], o[2])
                    del self.airborne[i]
        elif kind == BOMBER:
            if self.tick == 0:
                if o[1] > 4:
                    o[1] -= 1
                    if self.random_below(5) == 0:
                        self.airborne.append([BOMB, o[1], o[2], o[3], 0, 0])
                else:
                    del self.airborne[i]

    # ---- the frame ----

    def play_frame(self, key):
        """One frame with the given key byte; returns None, 'won' or 'lost'."""
        key = KEY_TRANSLATION.get(key, key)
        soldiers = self.soldiers
        if soldiers and soldiers[0][0] == PLAYER:
            self.step_soldier(key, 0)
        if self.tick == 0:
            i = 0
            while i < len(soldiers):
                self.run_behaviour(i)
                i += 1
        if self.random_below(100) < self.shell_chance:
            self.spawn_shell()
        if self.random_below(100) < self.bomber_chance:
            self.spawn_bomber()
        # Mine pass.
        i = 0
        while i < len(soldiers):
            self.check_mine(i)
            i += 1
        # Burn pass, column by column; skipped outright when nothing burns.
        fire = self.fire
        if any(fire):
            for x in range(WIDTH):
                base = x * HEIGHT
                for y in range(HEIGHT):
                    if fire[base + y]:
                        self.burn_cell(x, y)
        # Fragment pass.
        fragments = self.fragments
        i = 0
        while i < len(fragments):
            self.update_fragment(i)
            i += 1
        # Airborne pass.
        airborne = self.airborne
        i = 0
        while i < len(airborne):
            self.update_airborne(i)
            i += 1
        if key == 27:
            soldiers.clear()
            fragments.clear()
            return 'lost'
        if soldiers and soldiers[0][0] == PLAYER and soldiers[0][1] == GOAL:
            soldiers.clear()
            fragments.clear()
            return 'won'
        self.score = wrap32(self.score - 1)
        if self.score < self.floor:
            self.score = self.floor
        self.tick = (self.tick + 1) % 15
        if self.countdown > 0 and self.tick == 0:
            self.countdown = wrap32(self.countdown + 1)
            if self.countdown > 10:
                return 'lost'
        return None

    # ---- drawing ----

    def draw(self):
        glyph = bytearray(CELLS)
        fg = bytearray(CELLS)
        bg = bytearray(CELLS)
        bold = bytearray(CELLS)

        def put(x, y, g, f, b, bo):
            if 0 <= x < WIDTH and 0 <= y < HEIGHT:
                c = x * HEIGHT + y
                glyph[c], fg[c], bg[c], bold[c] = g, f, b, bo

        for y in range(HEIGHT):
            put(GOAL, y, 219, 1, 0, 1)
        for x in range(WIDTH):
            for y in range(HEIGHT):
                c = x * HEIGHT + y
                if self.mine[c] == 1:
                    put(x, y, 4, 7, 0, 0)
                if self.scorch[c] == 1:
                    put(x, y, 176, 6, 0, 0)
                if self.blood[c] == 1:
                    put(x, y, 176, 4, 0, 0)
                if self.body[c] == 1:
                    put(x, y, 1, 0, 4, 0)
                if self.fire[c] > 0:
                    put(x, y, 176, 6, 0, 1)
        for f in self.fragments:
            if f[0] == SHRAPNEL:
                put(f[1], f[2], 42, 6, 0, 1)
            elif f[0] == GORE:
                put(f[1], f[2], 38, 4, 0, 0)
            else:
                put(f[1], f[2], 249, 6, 0, 1)
        for s in self.soldiers:
            if s[0] == PLAYER:
                put(s[1], s[2], 2, 1, 0, 0)
            elif s[0] == WANDERER:
                put(s[1], s[2], 2, 2, 0, 0)
            elif s[0] == CHASER:
                put(s[1], s[2], 2, 6, 0, 0)
            else:
                put(s[1], s[2], 2, 6, 0, 1)
        for o in self.airborne:
            x, y = o[1], o[2]
            if o[0] == SHELL:
                if 0 < x < 80 and 0 < y < 25:
                    put(x, y, 174, 6, 0, 1)
            elif o[0] == BOMB:
                put(x, y, 157, 4, 0, 0)
            else:
                put(x - 3, y, 220, 7, 0, 0)
                put(x - 2, y, 220, 7, 0, 0)
                put(x - 1, y, 223, 1, 7, 1)
                put(x, y, 219, 7, 0, 0)
                put(x + 1, y, 220, 7, 0, 0)
                put(x + 2, y, 220, 7, 0, 0)
                put(x + 3, y, 219, 7, 0, 0)
                put(x, y - 1, 219, 7, 0, 0)
                put(x, y + 1, 219, 7, 0, 0)
        return glyph, fg, bg, bold


def key_byte(ch):
    if ch == '_':
        return 255
    if ch == '~':
        return 27
    return ord(ch)


def simulate(seed, frame_limit, level, score, key_for_frame, trace_out=None):
    """Plays as the headless driver does. key_for_frame(bf, n) gives the key
    character of frame n (0-based). Returns (battlefield, frames, outcome)."""
    bf = Battlefield(seed)
    bf.level = level
    bf.score = score
    bf.countdown = 0
    frames = 0
    while True:
        bf.set_level_settings()
        bf.generate_level()
        bf.score = wrap32(bf.score + bf.bonus)
        bf.tick = 0
        result = None
        while True:
            if frames == frame_limit:
                break
            result = bf.play_frame(key_byte(key_for_frame(bf, frames)))
            frames += 1
            if trace_out is not None:
                trace_out.append("frame %d level %d tick %d score %d countdown %d rng %d "
                                 "soldiers %d fragments %d airborne %d" % (
                                     frames, bf.level, bf.tick, bf.score, bf.countdown, bf.rng,
                                     len(bf.soldiers), len(bf.fragments), len(bf.airborne)))
            if result is not None:
                break
        if result is None:
            return bf, frames, 'playing'
        if result == 'won':
            bf.level += 1
            if bf.level > LAST_LEVEL:
                return bf, frames, 'completed'
            continue
        bf.score = bf.floor
        return bf, frames, 'lost'


def run(seed, frame_limit, level, score, keys, trace, screen, out):
    n = len(keys)
    bf, frames, outcome = simulate(seed, frame_limit, level, score,
                                   lambda _bf, i: keys[i] if i < n else '_',
                                   out if trace else None)
    out.append("frames %d" % frames)
    out.append("outcome %s" % outcome)
    out.append("level %d" % bf.level)
    out.append("score %d" % bf.score)
    out.append("floor %d" % bf.floor)
    out.append("tick %d" % bf.tick)
    out.append("countdown %d" % bf.countdown)
    out.append("rng %d" % bf.rng)
    for s in bf.soldiers:
        out.append("soldier %s %d %d" % (SOLDIER_NAMES[s[0]], s[1], s[2]))
    for f in bf.fragments:
        out.append("fragment %s %d %d %d %d" % (FRAGMENT_NAMES[f[0]], f[1], f[2], f[3], f[4]))
    for o in bf.airborne:
        kind = o[0]
        steps = o[4] if kind != BOMBER else 0
        origin = o[5] if kind == SHELL else 0
        out.append("airborne %s %d %d %d %d %d" % (AIRBORNE_NAMES[kind], o[1], o[2], o[3],
                                                   steps, origin))
    for x in range(WIDTH):
        for y in range(HEIGHT):
            c = x * HEIGHT + y
            vals = (bf.mine[c], bf.scorch[c], bf.blood[c], bf.fire[c], bf.body[c])
            if any(vals):
                out.append("cell %d %d %d %d %d %d %d" % ((x, y) + vals))
    if screen:
        glyph, fg, bg, bold = bf.draw()
        for y in range(HEIGHT):
            out.append("".join(GLYPH_PICTURES.get(glyph[x * HEIGHT + y], '?')
                               for x in range(WIDTH)))
        for y in range(HEIGHT):
            out.append("".join("%d%d%d" % (fg[x * HEIGHT + y], bg[x * HEIGHT + y],
                                           1 if bold[x * HEIGHT + y] else 0)
                               for x in range(WIDTH)))


class UsageError(Exception):
    pass


def parse_unsigned(text, limit):
    if not text or not text.isascii() or not text.isdigit():
        return None
    v = int(text)
    return v if v <= limit else None


def parse_args(argv):
    opts = {'seed': None, 'frames': None, 'level': 1, 'score': 0, 'keys': '',
            'trace': False, 'screen': False}
    i = 0
    while i < len(argv):
        a = argv[i]
        if a in ('--trace', '--screen'):
            opts[a[2:]] = True
            i += 1
            continue
        if a not in ('--seed', '--frames', '--level', '--score', '--keys'):
            raise UsageError("unknown option '%s'" % a)
        if i + 1 >= len(argv):
            raise UsageError("%s needs a value" % a)
        v = argv[i + 1]
        i += 2
        if a == '--seed':
            n = parse_unsigned(v, 0xFFFFFFFF)
            if n is None:
                raise UsageError("--seed must be 0 to 4294967295, not '%s'" % v)
            opts['seed'] = n
        elif a == '--frames':
            n = parse_unsigned(v, (1 << 63) - 1)
            if n is None:
                raise UsageError("--frames must be a whole number of 0 or more, not '%s'" % v)
            opts['frames'] = n
        elif a == '--level':
            n = parse_unsigned(v, LAST_LEVEL)
            if n is None or n < 1:
                raise UsageError("--level must be 1 to %d, not '%s'" % (LAST_LEVEL, v))
            opts['level'] = n
        elif a == '--score':
            neg = v.startswith('-')
            n = parse_unsigned(v[1:] if neg else v, 1 << 31)
            if n is not None and neg:
                n = -n
            if n is None or not -(1 << 31) <= n < (1 << 31):
                raise UsageError("--score must be a signed 32-bit number, not '%s'" % v)
            opts['score'] = n
        else:
            if any(not 32 <= ord(c) <= 126 for c in v):
                raise UsageError("--keys takes printable ASCII characters only")
            opts['keys'] = v
    if opts['seed'] is None:
        raise UsageError("--seed is required")
    if opts['frames'] is None:
        raise UsageError("--frames is required")
    return opts


def main(argv):
    try:
        opts = parse_args(argv)
    except UsageError as e:
        sys.stderr.write("quendrax-sim: %s\n%s\n" % (e, USAGE))
        return 2
    out = []
    run(opts['seed'], opts['frames'], opts['level'], opts['score'], opts['keys'],
        opts['trace'], opts['screen'], out)
    data = ("\n".join(out) + "\n").encode('utf-8')
    sys.stdout.buffer.write(data)
    sys.stdout.buffer.flush()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
