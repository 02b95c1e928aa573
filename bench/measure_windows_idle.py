#!/usr/bin/env python3
"""Measures the Windows game idle under Wine, beside another build of it in the same rounds.

  bench/measure_windows_idle.py [GAME.exe] [--game NAME=PATH ...] [--rounds N] [--seconds N]
                                [--trace-seconds N] [--seed N] [--settle N]

Each build runs under Wine in an 80 x 25 tmux pane with LANG=C.UTF-8 (measure_play.Tmux), in a Wine
prefix of its own for each run (made afresh by tests/windows/prefix.py, its Wine server ended and the
prefix removed after the run), with WINEDEBUG=-all. The game plays the field of SEED (the same screens
for every build), a key leaves the title and level 1 is left idle; SETTLE seconds after the field is up
(1 unless given: the wanderers of a level-1 field set off most of its mines in its first half minute,
after which little moves), SECONDS of counting. Every process of the prefix is counted over all its threads
(measure_play.task_counters): processor time per wall second, and voluntary and involuntary context
switches a second. They are shown as the game (quendrax.exe), the Wine server (which holds the
game's timer and console handles and wakes the game's waits), the console (conhost.exe, which turns
the game's console writes into the terminal's text) and the rest of the prefix (services that Wine
starts). A voluntary switch is a thread giving the processor away to wait: every wait of the game's
and every request it sends the Wine server and waits on (each console write is a few).

ROUNDS rounds, the builds' order turning round by round, so a noisy moment of the machine falls on each
in turn; medians of the rounds, and the first build's ratio to each other one round by round.

Then once each, in a run of its own with the same seconds of play: TRACE-SECONDS of `perf trace` on the
game's reads. Wine ends each wait of a thread with a 16-byte message on a pipe of that thread's own (not
the one its requests are answered on), so those reads are the game's waits: the ones answered at once
(a look at the input, a console write's reply) and the ones that slept, which last SLEPT_MS or more.
The waits that slept a second are the game's wake-ups in the sense of the terminal's figures.

A run in which the player's soldier dies is run again.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from measure_play import Tmux, in_play, named_paths, rounds_in_turn, thread_counters

HERE = os.path.dirname(os.path.abspath(__file__))
PREFIX_TOOL = os.path.join(HERE, "..", "tests", "windows", "prefix.py")
GROUPS = ("game", "wineserver", "conhost", "rest")
# A read in perf trace's words: its length in ms, its descriptor (perf may add what it is) and size.
READ = re.compile(r"\s*\d+\.\d+ \(\s*(\d+\.\d+) ms\): (\S+ )?read\(fd: (\d+)\S*, buf: \S+, count: (\d+)\)")
# A wait answered at once ends within half a millisecond here; a wait that slept lasts longer.
SLEPT_MS = 1.0


def group_of(pid):
    with open("/proc/%d/comm" % pid) as f:
        name = f.read().strip()
    if name.startswith("quendrax"):
        return "game"
    if name.startswith("wineserver"):
        return "wineserver"
    if name.startswith("conhost"):
        return "conhost"
    return "rest"


def prefix_processes(prefix):
    """{pid: group} of the processes started in the Wine prefix (its path is in their environment)."""
    marker = b"WINEPREFIX=" + prefix.encode() + b"\0"
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if marker in f.read() + b"\0":
                    found[int(entry)] = group_of(int(entry))
        except OSError:
            pass  # gone, or a kernel thread
    return found


def counters(processes):
    """{(pid, thread id): counters} of the prefix's threads."""
    read = {}
    for pid in processes:
        try:
            for tid, c in thread_counters(pid).items():
                read[(pid, tid)] = c
        except OSError:
            pass  # ended meanwhile
    return read


def change(before, after, pids, field):
    """What the threads of pids that lived through the sample added to a counter (one that ended
    took its counts with it; one that began is counted from 0)."""
    return sum(c[field] - before.get(key, (0, 0, 0))[field] for key, c in after.items() if key[0] in pids)


class Build:
    def __init__(self, name, path):
        self.name, self.path = name, path
        self.cpu = {g: [] for g in GROUPS}
        self.switches = {g: [] for g in GROUPS}
        self.voluntary = []  # the game's alone
        self.waits = None  # the game's waits ended a second, and of them those that slept: the trace

    def all_cpu(self, r):
        return sum(self.cpu[g][r] for g in GROUPS)


class Run:
    """One build under Wine in a prefix of its own, brought to idle play in level 1."""

    def __init__(self, tmux, build, args, workdir):
        self.tmux, self.prefix = tmux, os.path.join(workdir, "prefix")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
        made = subprocess.run([sys.executable, PREFIX_TOOL, "make", self.prefix], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
        if made.returncode != 0:
            raise SystemExit("no Wine prefix:\n" + made.stdout)
        tmux.start("WINEPREFIX='%s' WINEDEBUG=-all wine '%s' --seed %d" % (self.prefix, build.path, args.seed))
        tmux.wait_for(lambda s: "HIGHSCORE:" in s, timeout=60)
        tmux.keys("Space")
        tmux.wait_for(in_play, timeout=20)
        time.sleep(args.settle)
        self.processes = prefix_processes(self.prefix)
        games = [pid for pid, group in self.processes.items() if group == "game"]
        if len(games) != 1:
            self.end()
            raise SystemExit("not one quendrax.exe in the prefix: %s" % self.processes)
        self.game = games[0]

    def end(self):
        self.tmux.stop()
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.prefix, ignore_errors=True)


def sample(tmux, build, args, workdir):
    for _ in range(5):
        run = Run(tmux, build, args, workdir)
        wall0, before = time.monotonic(), counters(run.processes)
        time.sleep(args.seconds)
        after, wall1 = counters(run.processes), time.monotonic()
        idle = in_play(tmux.screen())
        run.end()
        if not idle:
            print("the player's soldier died during the sample; starting again", file=sys.stderr)
            continue
        wall = wall1 - wall0
        for group in GROUPS:
            pids = {p for p, g in run.processes.items() if g == group}
            build.cpu[group].append(change(before, after, pids, 0) / 1e9 / wall)
            build.switches[group].append((change(before, after, pids, 1) + change(before, after, pids, 2)) / wall)
        build.voluntary.append(change(before, after, {run.game}, 1) / wall)
        return
    raise SystemExit("no idle sample of %s" % build.name)


def trace_waits(tmux, build, args, workdir):
    """The game's waits ended a second, by perf trace over TRACE-SECONDS of the same idle play."""
    out = os.path.join(workdir, "reads.txt")
    for _ in range(5):
        run = Run(tmux, build, args, workdir)
        subprocess.run(["timeout", "-s", "INT", str(args.trace_seconds), "perf", "trace", "-p", str(run.game),
                        "-e", "read", "-o", out], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        idle = in_play(tmux.screen())
        run.end()
        if not idle:
            print("the player's soldier died during the trace; starting again", file=sys.stderr)
            continue
        ends, replies = [], set()
        with open(out, errors="replace") as f:
            for line in f:
                m = READ.match(line)
                if m and m.group(4) == "16":
                    ends.append((m.group(3), float(m.group(1))))
                elif m and m.group(4) == "64":
                    replies.add(m.group(3))  # a reply's header: the pipe of the server's answers
        ends = [ms for fd, ms in ends if fd not in replies]
        build.waits = (len(ends) / float(args.trace_seconds),
                       sum(1 for ms in ends if ms >= SLEPT_MS) / float(args.trace_seconds))
        return
    raise SystemExit("no idle trace of %s" % build.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("game", nargs="?", default=os.path.join(HERE, "..", "build", "windows", "quendrax.exe"))
    parser.add_argument("--game", dest="others", action="append", default=[], metavar="NAME=PATH",
                        help="another build of quendrax.exe to measure in the same rounds")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--trace-seconds", type=int, default=5)
    parser.add_argument("--seed", type=int, default=2)
    parser.add_argument("--settle", type=float, default=1.0)
    args = parser.parse_args()
    builds = [Build("game", os.path.abspath(args.game))] + [Build(n, p) for n, p in named_paths(args.others)]
    for b in builds:
        if not os.path.isfile(b.path):
            raise SystemExit("no program at %s" % b.path)
    for tool in ("wine", "wineserver", "tmux"):
        if not shutil.which(tool):
            raise SystemExit("%s is missing (tools/deps.sh windows)" % tool)

    workdir = tempfile.mkdtemp(prefix="quendrax-wine-idle-")
    tmux = Tmux(workdir)
    try:
        for r, order in rounds_in_turn(args.rounds, builds):
            for b in order:
                sample(tmux, b, args, workdir)
            print("round %d: %s" % (r + 1, ", ".join("%s %.4f (game %.4f)" % (b.name, b.all_cpu(r), b.cpu["game"][r])
                                                     for b in builds)), file=sys.stderr)
        if args.trace_seconds > 0 and shutil.which("perf"):
            for b in builds:
                trace_waits(tmux, b, args, workdir)
    finally:
        tmux.stop()
        shutil.rmtree(workdir, ignore_errors=True)

    print("idle level 1 of seed %d under Wine in an 80 x 25 tmux pane; %d alternated rounds of %d s from %g s "
          "after the field is up; medians" % (args.seed, args.rounds, args.seconds, args.settle))
    print("%-12s %-11s %11s %14s" % ("build", "process", "cpu/wall s", "switches/s"))
    for b in builds:
        for group in GROUPS:
            print("%-12s %-11s %11.4f %14.1f" % (b.name, group, statistics.median(b.cpu[group]),
                                                 statistics.median(b.switches[group])))
        print("%-12s %-11s %11.4f" % (b.name, "all", statistics.median([b.all_cpu(r) for r in range(args.rounds)])))
        print("%-12s the game's voluntary switches a second: %.1f; waits ended a second (perf trace, %d s): %s" %
              (b.name, statistics.median(b.voluntary), args.trace_seconds,
               "%.1f, of which slept %.1f" % b.waits if b.waits else "not traced"))
    first = builds[0]
    for other in builds[1:]:
        for group in ("game", "wineserver"):
            ratios = [first.cpu[group][r] / other.cpu[group][r] for r in range(args.rounds) if other.cpu[group][r]]
            if ratios:
                print("%s / %s, %s's processor time: median %.2f (rounds %s)" %
                      (first.name, other.name, group, statistics.median(ratios), " ".join("%.2f" % x for x in ratios)))
        ratios = [first.all_cpu(r) / other.all_cpu(r) for r in range(args.rounds) if other.all_cpu(r)]
        print("%s / %s, the whole prefix: median %.2f (rounds %s)" %
              (first.name, other.name, statistics.median(ratios), " ".join("%.2f" % x for x in ratios)))


if __name__ == "__main__":
    main()
