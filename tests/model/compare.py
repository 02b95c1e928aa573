#!/usr/bin/env python3
# Runs quendrax-sim and the Python rules model over many cases and compares their output line by line.
"""Agreement check between the C++ headless driver and tests/model/model.py.

    compare.py PATH/TO/quendrax-sim [--cases N] [--seed S] [--jobs J] [--max-frames F]

Every case is played by both programs with --trace --screen and the whole
output must be identical. The cases come from a seeded Python generator, so a
run is repeatable; raise --cases for a long soak, change --seed for new cases.
Exits 0 when everything agrees, 1 on any difference.
"""

import argparse
import concurrent.futures
import os
import random
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import model  # noqa: E402

MODEL = os.path.join(HERE, 'model.py')
INT32_MAX = 2 ** 31 - 1
INT32_MIN = -2 ** 31

FIXED_SEEDS = [0, 1, 2 ** 31 - 1, 2 ** 31, 2 ** 32 - 1]
STEP_CHARS = "12346789qweadzxc"
NOISE_CHARS = "05s.+-*/ !#$%&()=?@ABCDEFGHIJKLMNOPQRSTUVWXYZbfghijklmnoprtuvy[]{}|^`'\",:;<>"

# Moves of the walker: key and (dx, dy), best first.
FORWARD = [('6', 1, 0), ('9', 1, -1), ('3', 1, 1), ('d', 1, 0), ('e', 1, -1), ('c', 1, 1)]
SIDEWAYS = [('8', 0, -1), ('2', 0, 1), ('w', 0, -1), ('x', 0, 1)]
BACK = [('4', -1, 0), ('7', -1, -1), ('1', -1, 1), ('a', -1, 0)]


def random_keys(rnd, length):
    """Keys of every sort: step keys, no-key, letters, digits, punctuation, rare Esc."""
    out = []
    for _ in range(length):
        r = rnd.random()
        if r < 0.45:
            out.append(rnd.choice(STEP_CHARS))
        elif r < 0.75:
            out.append('_')
        elif r < 0.999:
            out.append(rnd.choice(NOISE_CHARS))
        else:
            out.append('~')
    return ''.join(out)


def rightward_keys(rnd, length):
    """Blind keys that lean to the right, so the goal line is reached now and then."""
    out = []
    for _ in range(length):
        r = rnd.random()
        if r < 0.55:
            out.append(rnd.choice('6d'))
        elif r < 0.75:
            out.append(rnd.choice('93ec'))
        elif r < 0.85:
            out.append(rnd.choice('82wx'))
        elif r < 0.97:
            out.append('_')
        else:
            out.append(rnd.choice(NOISE_CHARS + '4a'))
    return ''.join(out)


def make_walker(rnd, reckless, wait_chance, esc_at=None):
    """A key chooser that looks at the model's state and walks the player right,
    around mines, fire, fragments and soldiers. A reckless walker steps onto an
    adjacent mine with the given chance."""
    def safe(bf, x, y, allow_mine):
        if not (0 <= x < model.WIDTH and 0 <= y < model.HEIGHT):
            return False
        c = x * model.HEIGHT + y
        if bf.fire[c] or (bf.mine[c] and not allow_mine):
            return False
        for f in bf.fragments:
            if f[1] == x and f[2] == y:
                return False
        for s in bf.soldiers:
            if s[1] == x and s[2] == y:
                return False
        return True

    def choose(bf, n):
        if esc_at is not None and n == esc_at:
            return '~'
        s = bf.soldiers
        if not s or s[0][0] != model.PLAYER:
            return rnd.choice('_6d93' + STEP_CHARS)
        if rnd.random() < wait_chance:
            return '_'
        px, py = s[0][1], s[0][2]
        if reckless and rnd.random() < reckless:
            for key, dx, dy in FORWARD + SIDEWAYS:
                x, y = px + dx, py + dy
                if 0 <= x < model.WIDTH and 0 <= y < model.HEIGHT and bf.mine[x * model.HEIGHT + y]:
                    return key
        forward = FORWARD[:]
        rnd.shuffle(forward)
        forward.sort(key=lambda k: k[2] != 0 and rnd.random() < 0.7)
        sideways = SIDEWAYS[:]
        rnd.shuffle(sideways)
        for group in (forward, sideways, BACK):
            for key, dx, dy in group:
                if safe(bf, px + dx, py + dy, False):
                    return key
        return '_'
    return choose


def walker_keys(case_seed, seed, frames, level, score, reckless, wait_chance, esc_at):
    rnd = random.Random(case_seed)
    keys = []
    chooser = make_walker(rnd, reckless, wait_chance, esc_at)

    def record(bf, n):
        k = chooser(bf, n)
        keys.append(k)
        return k
    model.simulate(seed, frames, level, score, record)
    return ''.join(keys)


# Cases that reach rare corners, always played before the generated ones.
DIRECTED = [
    # Level 1 starts on INT32_MIN: the first drain wraps to INT32_MAX.
    {'seed': 11, 'frames': 30, 'level': 1, 'score': 2 ** 31 - 5000, 'style': 'none', 'case_seed': 0},
    # Level 2's floor wraps to INT32_MIN; the score drains down to it and then wraps.
    {'seed': 1, 'frames': 9520, 'level': 2, 'score': 2 ** 31 - 500, 'style': 'none', 'case_seed': 0},
    # Level 5 starting on INT32_MIN with a wrapped floor.
    {'seed': 77, 'frames': 400, 'level': 5, 'score': 2 ** 31 - 30000, 'style': 'walker',
     'case_seed': 5, 'reckless': 0.0, 'wait': 0.0, 'esc_at': None},
    # Two soldiers on one burning cell, next to each other in the list: the second is skipped.
    {'seed': 2081627368, 'frames': 721, 'level': 3, 'score': 145935, 'style': 'walker',
     'case_seed': 3508955631, 'reckless': 0.0, 'wait': 0.1, 'esc_at': None},
    # Long idle runs on the last level: bombers, bombs, shells, chain fires.
    {'seed': 2, 'frames': 4000, 'level': 5, 'score': 0, 'style': 'none', 'case_seed': 0},
    {'seed': 4, 'frames': 4000, 'level': 5, 'score': 0, 'style': 'none', 'case_seed': 0},
]


def make_cases(count, gen_seed, max_frames):
    rnd = random.Random(gen_seed)
    scores = [0, 1, 5000, 123456, INT32_MAX, INT32_MAX - 7000, INT32_MAX - 40000,
              INT32_MIN, INT32_MIN + 1, INT32_MIN + 3, -1, -2000]
    # Carried scores whose bonus or floor lands exactly on the wrap.
    for bonus, step in ((5000, 0), (10000, 500), (15000, 1000), (20000, 2000), (30000, 3000)):
        scores += [2 ** 31 - bonus, 2 ** 31 - bonus - 1]
        if step:
            scores += [2 ** 31 - step, 2 ** 31 - step - 1]
    cases = []
    for i in range(count):
        seed = FIXED_SEEDS[i] if i < len(FIXED_SEEDS) else rnd.choice(
            [rnd.randrange(2 ** 32), rnd.randrange(2 ** 31, 2 ** 32), rnd.randrange(1000)])
        level = 1 + i % 5
        r = rnd.random()
        if r < 0.5:
            score = 0
        elif r < 0.7:
            score = rnd.randrange(1, 200000)
        else:
            score = rnd.choice(scores)
        r = rnd.random()
        if i % 23 == 0:
            frames = 0
        elif r < 0.2:
            frames = rnd.randrange(1, 40)
        elif r < 0.6:
            frames = rnd.randrange(40, max_frames // 3 + 41)
        else:
            frames = rnd.randrange(max_frames // 3, max_frames + 1)
        style = ['none', 'random', 'rightward', 'walker', 'walker', 'reckless'][i % 6]
        case = {'seed': seed, 'frames': frames, 'level': level, 'score': score,
                'style': style, 'case_seed': rnd.randrange(2 ** 32)}
        if style == 'random':
            case['keys'] = random_keys(rnd, rnd.randrange(frames + 1) if rnd.random() < 0.3 else frames)
        elif style == 'rightward':
            case['keys'] = rightward_keys(rnd, frames)
        elif style in ('walker', 'reckless'):
            case['reckless'] = 0.0 if style == 'walker' else rnd.choice([0.05, 0.2, 0.6])
            case['wait'] = rnd.choice([0.0, 0.1, 0.4])
            case['esc_at'] = rnd.randrange(frames) if frames and rnd.random() < 0.1 else None
        cases.append(case)
    return cases


def case_args(case, keys):
    args = ['--seed', str(case['seed']), '--frames', str(case['frames'])]
    if case['level'] != 1 or case['case_seed'] % 2:
        args += ['--level', str(case['level'])]
    if case['score'] != 0 or case['case_seed'] % 3 == 0:
        args += ['--score', str(case['score'])]
    if keys:
        args += ['--keys', keys]
    return args + ['--trace', '--screen']


def first_difference(a, b):
    la, lb = a.split('\n'), b.split('\n')
    for n in range(max(len(la), len(lb))):
        x = la[n] if n < len(la) else '<end of output>'
        y = lb[n] if n < len(lb) else '<end of output>'
        if x != y:
            return n + 1, x, y
    return None


def run_pair(sim, args):
    s = subprocess.run([sim] + args, capture_output=True)
    m = subprocess.run([sys.executable, MODEL] + args, capture_output=True)
    return s, m


def check_case(sim, case):
    keys = case.get('keys', '')
    if case['style'] in ('walker', 'reckless'):
        keys = walker_keys(case['case_seed'], case['seed'], case['frames'], case['level'],
                           case['score'], case['reckless'], case['wait'], case['esc_at'])
    args = case_args(case, keys)
    s, m = run_pair(sim, args)
    problem = None
    if s.returncode != 0 or m.returncode != 0 or s.stderr or m.stderr:
        problem = 'exit sim %d model %d; stderr sim %r model %r' % (
            s.returncode, m.returncode, s.stderr[-300:], m.stderr[-300:])
    else:
        d = first_difference(s.stdout.decode('utf-8', 'replace'), m.stdout.decode('utf-8', 'replace'))
        if d:
            problem = 'line %d\n  sim:   %s\n  model: %s' % d
    stats = summarize(m.stdout.decode('utf-8', 'replace'))
    return args, problem, stats


def summarize(text):
    stats = {'frames': 0, 'levels': set(), 'outcome': '', 'fragments': 0, 'airborne': 0,
             'deaths': 0}
    last_countdown = 0
    for line in text.split('\n'):
        if line.startswith('frame '):
            p = line.split()
            stats['levels'].add(int(p[3]))
            cd = int(p[9])
            if cd == 1 and last_countdown != 1:
                stats['deaths'] += 1
            last_countdown = cd
            stats['fragments'] = max(stats['fragments'], int(p[15]))
            stats['airborne'] = max(stats['airborne'], int(p[17]))
        elif line.startswith('frames '):
            stats['frames'] = int(line.split()[1])
        elif line.startswith('outcome '):
            stats['outcome'] = line.split()[1]
        elif line.startswith('level '):
            stats['levels'].add(int(line.split()[1]))
    return stats


# Command lines that must be refused: exit 2, nothing on stdout, one line and the usage on stderr.
BAD_ARGS = [
    [], ['--seed', '1'], ['--frames', '1'], ['--seed'], ['--seed', '1', '--frames'],
    ['--seed', 'x', '--frames', '1'], ['--seed', '-1', '--frames', '1'], ['--seed', '-0', '--frames', '1'],
    ['--seed', '4294967296', '--frames', '1'], ['--seed', '', '--frames', '1'],
    ['--seed', '1', '--frames', '-1'], ['--seed', '1', '--frames', '-0'], ['--seed', '1', '--frames', '1e3'],
    ['--seed', '1', '--frames', '2', '--level', '0'], ['--seed', '1', '--frames', '2', '--level', '6'],
    ['--seed', '1', '--frames', '2', '--level', '-1'], ['--seed', '1', '--frames', '2', '--level', 'x'],
    ['--seed', '1', '--frames', '2', '--score', '2147483648'],
    ['--seed', '1', '--frames', '2', '--score', '-2147483649'],
    ['--seed', '1', '--frames', '2', '--score', '1.5'], ['--seed', '1', '--frames', '2', '--score'],
    ['--seed', '1', '--frames', '2', '--keys', 'abc\tdef'], ['--seed', '1', '--frames', '2', '--keys', '\x7f'],
    ['--seed', '1', '--frames', '2', '--keys', '\u00e9'], ['--seed', '1', '--frames', '2', '--keys'],
    ['--seed', '1', '--frames', '2', '--bogus'], ['--seed', '1', '--frames', '2', 'extra'],
    ['--seed=1', '--frames', '2'], ['-s', '1', '--frames', '2'],
]

# Unusual but valid command lines whose whole output must agree.
ODD_GOOD_ARGS = [
    ['--frames', '5', '--seed', '9', '--trace'],
    ['--seed', '007', '--frames', '03', '--level', '02', '--trace'],
    ['--seed', '1', '--frames', '3', '--score', '-0', '--trace'],
    ['--seed', '4294967295', '--frames', '0', '--screen', '--level', '5'],
    ['--seed', '2', '--frames', '2', '--keys', '', '--screen'],
    ['--seed', '3', '--frames', '4', '--keys', ' ~', '--trace'],
    ['--seed', '3', '--frames', '1', '--keys', '~', '--trace', '--screen'],
    ['--seed', '5', '--frames', '0', '--level', '3', '--score', '-2147483648'],
    ['--seed', '5', '--frames', '0', '--level', '5', '--score', '2147483647'],
]


def check_arguments(sim):
    failures = []
    for args in BAD_ARGS:
        s, m = run_pair(sim, args)
        se = s.stderr.decode('utf-8', 'replace').rstrip('\n').split('\n')
        me = m.stderr.decode('utf-8', 'replace').rstrip('\n').split('\n')
        ok = (s.returncode == 2 and m.returncode == 2 and not s.stdout and not m.stdout
              and len(se) == 2 and len(me) == 2 and se[1] == me[1])
        if not ok:
            failures.append((args, 'refusal differs: sim exit %d stdout %d bytes stderr %r; '
                                   'model exit %d stdout %d bytes stderr %r' % (
                                       s.returncode, len(s.stdout), se, m.returncode,
                                       len(m.stdout), me)))
    for args in ODD_GOOD_ARGS:
        s, m = run_pair(sim, args)
        if s.returncode != m.returncode or s.stdout != m.stdout:
            d = first_difference(s.stdout.decode('utf-8', 'replace'),
                                 m.stdout.decode('utf-8', 'replace'))
            failures.append((args, 'exit sim %d model %d; first difference %r' % (
                s.returncode, m.returncode, d)))
    return failures


def command_text(sim, args):
    text = shlex.join([sim] + args)
    return text if len(text) < 400 else text[:400] + ' ...(keys cut)'


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('sim', help='path of quendrax-sim')
    ap.add_argument('--cases', type=int, default=120, help='number of random cases')
    ap.add_argument('--seed', type=int, default=20240601, help='seed of the case generator')
    ap.add_argument('--jobs', type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument('--max-frames', type=int, default=3000)
    ap.add_argument('--show', type=int, default=5, help='differences to print in full')
    opts = ap.parse_args()

    failures = check_arguments(opts.sim)
    for args, what in failures:
        print('DIFFERENCE in command line handling: %s\n  %s' % (command_text(opts.sim, args), what))

    cases = DIRECTED + make_cases(opts.cases, opts.seed, opts.max_frames)
    total_frames = 0
    levels = set()
    outcomes = {}
    deaths = 0
    max_frag = max_air = 0
    differing = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for args, problem, st in pool.map(check_case, [opts.sim] * len(cases), cases):
            total_frames += st['frames']
            levels |= st['levels']
            outcomes[st['outcome']] = outcomes.get(st['outcome'], 0) + 1
            deaths += st['deaths']
            max_frag = max(max_frag, st['fragments'])
            max_air = max(max_air, st['airborne'])
            if problem:
                differing += 1
                if differing <= opts.show:
                    print('DIFFERENCE: %s\n  %s' % (command_text(opts.sim, args), problem))
    print('%d cases, %d frames, levels seen %s, outcomes %s, player deaths %d, '
          'most fragments %d, most airborne %d' % (
              len(cases), total_frames, sorted(levels), dict(sorted(outcomes.items())),
              deaths, max_frag, max_air))
    print('%d command lines checked, %d differ; %d cases differ' % (
        len(BAD_ARGS) + len(ODD_GOOD_ARGS), len(failures), differing))
    return 1 if failures or differing else 0


if __name__ == '__main__':
    sys.exit(main())
