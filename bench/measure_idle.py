#!/usr/bin/env python3
"""Measures idle play against the floors an idle 100-frames-a-second program cannot go below.

  bench/measure_idle.py [--build DIR] [--game NAME=PATH ...] [--rounds N] [--seconds N]
                        [--trace-seconds N] [--starts N]

Four programs, each alone in an 80 x 25 tmux pane with LANG=C.UTF-8 (see measure_play.py):
  sleep floor   bench/floor_sleep.cpp: clock_nanosleep to every 10 ms deadline, nothing else;
  curses floor  bench/floor_curses.cpp: the same, and one wgetch without waiting per deadline;
  rules floor   bench/floor_rules.cpp: the frames of idle level 1 on the headless console, woken at
                every 10 ms deadline as the sleep floor is: the rules and the drawing alone, nothing sent to a terminal;
  game          quendrax, level 1, no key pressed after the one that leaves the title screen.
The game cannot do with less than its rules' work and a key read; the line "rules + curses - sleep"
adds the two floors' costs over a bare wake-up, an estimate of that least.
Each --game NAME=PATH measures another build of the game beside it in the same rounds (to compare two
versions under the same noise); the first game is the one the ratios and the first screen are for.

Processor use: ROUNDS rounds, each running them all one after another (the order turns round by
round, so that a noisy moment of the machine falls on each of them in turn), SECONDS each, untraced,
from /proc/PID/schedstat (nanoseconds on a processor per wall second); the medians of the rounds and
the game's ratio to each floor in the same run. Memory at the end of each sample from
/proc/PID/smaps_rollup: Private_Clean + Private_Dirty (the pages the program alone holds) and Rss
(which also counts the pages of shared libraries that every other program shares).

Then, once each: TRACE-SECONDS of `strace -c -f` (system calls a second; the game's writes to the
terminal are its screen's changes), and TRACE-SECONDS of `perf trace` on the waits (clock_nanosleep,
ppoll, pselect6; no stop of the program) for the wake-ups: the end of one wait to the end of the next.
The floors wake for every frame; the game sleeps from one change of its screen to the next, or until a
key comes, so its wake-ups a second are its screen's changes (and a second's wake when nothing changes). Last, the game's first screen: STARTS fresh starts
under strace, from execve to the first write to the terminal and to the write that completes the
title screen (measure_play.measure_start; the trace itself slows the start a little).

A run in which the player's soldier dies (the level is busy on its own) is run again.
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

import measure_play
from measure_play import (Tmux, add_game_option, in_play, named_paths, percentile, rounds_in_turn,
                          task_counters)

HERE = os.path.dirname(os.path.abspath(__file__))


def smaps_kb(pid):
    """(Private_Clean + Private_Dirty, Rss) in kB from smaps_rollup."""
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":"):
                values[parts[0][:-1]] = int(parts[1])
    return values.get("Private_Clean", 0) + values.get("Private_Dirty", 0), values.get("Rss", 0)


class Program:
    def __init__(self, name, path, is_game):
        self.name, self.path, self.is_game = name, path, is_game
        self.cpu, self.private, self.rss = [], [], []
        self.calls, self.periods, self.traced_seconds = {}, [], 0.0

    def start(self, tmux):
        """Starts the program and brings it to its idle state; returns its pid."""
        tmux.start("'%s'" % self.path)
        pid = tmux.pane_pid()
        if self.is_game:
            tmux.wait_for(lambda s: "WIN!" in s)
            tmux.keys("Space")
            tmux.wait_for(in_play)
        time.sleep(1.0)
        return pid

    def still_idle(self, tmux):
        return not self.is_game or in_play(tmux.screen())


def sample_cpu(tmux, program, seconds):
    """One untraced sample: processor seconds per wall second, and memory at its end."""
    for _ in range(5):
        pid = program.start(tmux)
        wall0, ns0 = time.monotonic(), task_counters(pid)[0]
        time.sleep(seconds)
        ns1, wall1 = task_counters(pid)[0], time.monotonic()
        private, rss = smaps_kb(pid)
        ok = program.still_idle(tmux)
        tmux.stop()
        if ok:
            program.cpu.append((ns1 - ns0) / 1e9 / (wall1 - wall0))
            program.private.append(private)
            program.rss.append(rss)
            return
        print("the player's soldier died during the sample; starting again", file=sys.stderr)
    raise SystemExit("no idle sample of %s" % program.name)


def count_calls(pid, seconds, out):
    """System calls by name over `seconds` of strace -c -f, and the seconds actually traced."""
    started = time.monotonic()
    subprocess.run(["timeout", "-s", "INT", str(seconds), "strace", "-c", "-f", "-o", out, "-p", str(pid)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    traced = time.monotonic() - started
    calls = {}
    with open(out, errors="replace") as f:
        for line in f:
            parts = line.split()
            # % time, seconds, usecs/call, calls, [errors,] syscall
            if len(parts) >= 5 and re.match(r"\d+\.\d+$", parts[0]) and parts[-1] != "total":
                calls[parts[-1]] = int(parts[3])
    return calls, traced


def wait_periods(pid, seconds, out):
    """Milliseconds from the end of one wait to the end of the next."""
    ends, _ = measure_play.wait_ends(pid, seconds, out)
    return [(b - a) * 1000.0 for a, b in zip(ends, ends[1:])]


def trace(tmux, program, seconds, workdir):
    for _ in range(5):
        pid = program.start(tmux)
        calls, traced = count_calls(pid, seconds, os.path.join(workdir, "calls.txt"))
        periods = wait_periods(pid, seconds, os.path.join(workdir, "waits.txt"))
        ok = program.still_idle(tmux)
        tmux.stop()
        if ok:
            program.calls, program.traced_seconds, program.periods = calls, traced, periods
            return
        print("the player's soldier died during the trace; starting again", file=sys.stderr)
    raise SystemExit("no idle trace of %s" % program.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    add_game_option(parser)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=8)
    parser.add_argument("--trace-seconds", type=int, default=5)
    parser.add_argument("--starts", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    programs = [Program("sleep floor", os.path.join(build, "bench", "quendrax_floor_sleep"), False),
                Program("curses floor", os.path.join(build, "bench", "quendrax_floor_curses"), False),
                Program("rules floor", os.path.join(build, "bench", "quendrax_floor_rules"), False),
                Program("game", os.path.join(build, "quendrax"), True)]
    programs += [Program(name, path, True) for name, path in named_paths(args.game)]
    for p in programs:
        if not os.access(p.path, os.X_OK):
            raise SystemExit("no program at %s (build with QUENDRAX_BENCH=ON)" % p.path)
    sleep_floor, curses_floor, rules_floor, game = programs[:4]

    workdir = tempfile.mkdtemp(prefix="quendrax-idle-")
    tmux = Tmux(workdir)
    try:
        ratios_curses, ratios_sleep = [], []
        for r, order in rounds_in_turn(args.rounds, programs):
            for p in order:
                sample_cpu(tmux, p, args.seconds)
            ratios_curses.append(game.cpu[-1] / curses_floor.cpu[-1])
            ratios_sleep.append(game.cpu[-1] / sleep_floor.cpu[-1])
            print("round %d: %s" % (r + 1, ", ".join("%s %.4f" % (p.name, p.cpu[-1]) for p in programs)),
                  file=sys.stderr)
        for p in programs:
            trace(tmux, p, args.trace_seconds, workdir)
        starts = [measure_play.measure_start(tmux, game.path, os.path.join(workdir, "start%d.txt" % i))
                  for i in range(args.starts)]
    finally:
        tmux.stop()
        shutil.rmtree(workdir, ignore_errors=True)

    print("idle level 1 in an 80 x 25 tmux pane; %d interleaved rounds of %d s; medians" %
          (args.rounds, args.seconds))
    print("%-13s %10s %10s %10s %9s %9s %9s" %
          ("program", "cpu/wall s", "wakes/s", "period p50", "p99", "private", "rss"))
    for p in programs:
        fps = 1000.0 / statistics.mean(p.periods) if p.periods else 0.0
        print("%-13s %10.4f %10.2f %8.3f ms %6.3f ms %6d kB %6d kB" %
              (p.name, statistics.median(p.cpu), fps,
               statistics.median(p.periods) if p.periods else 0.0,
               percentile(p.periods, 99) if p.periods else 0.0,
               statistics.median(p.private), statistics.median(p.rss)))
    least = statistics.median(rules_floor.cpu) + statistics.median(curses_floor.cpu) - \
        statistics.median(sleep_floor.cpu)
    print("rules + curses - sleep: %.4f; the game's median is %.2f times that" %
          (least, statistics.median(game.cpu) / least))
    print("game / curses floor: median %.2f (rounds %s)" %
          (statistics.median(ratios_curses), " ".join("%.2f" % x for x in ratios_curses)))
    print("game / sleep floor:  median %.2f (rounds %s)" %
          (statistics.median(ratios_sleep), " ".join("%.2f" % x for x in ratios_sleep)))
    print("system calls a second (strace -c -f over %d s):" % args.trace_seconds)
    for p in programs:
        seconds = p.traced_seconds
        shown = ", ".join("%s %.1f" % (name, n / seconds) for name, n in
                          sorted(p.calls.items(), key=lambda kv: -kv[1])) if seconds else "-"
        print("  %-13s %.1f in all: %s" % (p.name, sum(p.calls.values()) / seconds if seconds else 0.0, shown))
    wakes = 1000.0 / statistics.mean(game.periods) if game.periods else 0.0
    writes = game.calls.get("write", 0) / game.traced_seconds if game.traced_seconds else 0.0
    print("game: %.1f wake-ups a second against %.1f screen changes (writes) a second" % (wakes, writes))
    firsts = [s[0] for s in starts]
    titles = [s[1] for s in starts]
    print("game's first write after execve: median %.2f ms, worst %.2f ms; title complete: median %.2f ms, "
          "worst %.2f ms (%d starts under strace)" %
          (statistics.median(firsts), max(firsts), statistics.median(titles), max(titles), len(starts)))


if __name__ == "__main__":
    main()
