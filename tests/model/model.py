#!/usr/bin/env python3
# An independent Python model of the battlefield rules, with the headless driver's command line and output;
# the rules themselves are in the modules beside it (field, soldiers, blasts, airborne, frame, picture).
"""Plays QUENDRAX without a terminal, the way quendrax-sim does, from the game's
rules alone, so that the two can be compared line by line.

    model.py --seed N --frames N [--level L] [--score A] [--keys STRING] [--trace] [--screen]
"""

import sys

# Callers import model alone: it names what they use of the rules (the field's size, the player's
# kind, the battlefield's state as simulate hands it to them).
from field import (AIRBORNE_NAMES, BOMBER, FRAGMENT_NAMES, HEIGHT, LAST_LEVEL, PLAYER,  # noqa: F401
                   SHELL, SOLDIER_NAMES, WIDTH, Battlefield, generate_level, set_level_settings, wrap32)
from frame import play_frame
from picture import GLYPH_PICTURES, draw

USAGE = ("usage: quendrax-sim --seed N --frames N [--level L] [--score A] "
         "[--keys STRING] [--trace] [--screen]")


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
        set_level_settings(bf)
        generate_level(bf)
        bf.score = wrap32(bf.score + bf.bonus)
        bf.tick = 0
        result = None
        while True:
            if frames == frame_limit:
                break
            result = play_frame(bf, key_byte(key_for_frame(bf, frames)))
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
        glyph, fg, bg, bold = draw(bf)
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
