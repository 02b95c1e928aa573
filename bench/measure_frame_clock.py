#!/usr/bin/env python3
"""Measures the game's frame clock in idle play: frames a second, and how late each wake comes.

  bench/measure_frame_clock.py [--build DIR] [--game NAME=PATH ...] [--rounds N] [--seconds N]
                               [--trace-seconds N] [--seed N]

The play loop sleeps from one change of its screen to the next, so the time between its wakes is no
frame period any more. What stays to be measured is whether the frames keep their moments: 100 frames
a second on the game's clock, and each screen shown at its frame's moment, no later than the old loop
showed it. Each program runs alone in an 80 x 25 tmux pane with LANG=C.UTF-8 (measure_play.Tmux):
  sleep floor   bench/floor_sleep.cpp, a bare clock_nanosleep to every 10 ms deadline: how late a wake
                of the kernel's comes under the tracer, the least any program here can show;
  game          quendrax on the field of SEED (the same frames for every build), with --record, level 1
                left idle after the key that leaves the title;
  NAME          each --game NAME=PATH: another build of the game the same way (an older one, to compare).

In each of ROUNDS rounds (the order turning round by round, so a noisy moment falls on each in turn),
each program is started, and one second after the field is up:
  TRACE-SECONDS of `strace -ttt -T -e trace=clock_nanosleep,pselect6,ppoll` on it: every wait that ran
    to its deadline, and how late it ended. A clock_nanosleep to a TIMER_ABSTIME deadline carries the
    deadline. A wait with a timeout (pselect6, ppoll) was given it just before the call: the game's
    deadlines are whole milliseconds of the monotonic clock (its frame clock counts them), and the
    trace sees the call start a little after the game read the clock, so its deadline is the whole
    millisecond at or before the start plus the timeout. The trace stops the program at each call;
    the sleep floor shows what that adds.
  then SECONDS untraced, the game only: its recording, saved every 100 frames, read each time it is
    replaced: frames a second of the game's clock is the frames the saves hold against the times they
    were written (the last save's against the first's). The saves are made at the wake after their
    frame, so over SECONDS this can err by the longest sleep (a second at most, on a field with nothing
    on the move) on the slow side.

Printed, over all rounds: each wait's lateness (its end against its deadline) p50, p99 and the worst;
the frame period at the wakes, 10 ms plus the change in lateness from one wake to the next (for a
program that wakes every frame, the time from one wake to the next, as the old figures measured it;
for one that sleeps across frames, how far the spacing of the screens it shows strays from its frame
clock's); the time between wakes; frames a second of the game's clock (median of the rounds).
A run in which the player's soldier dies is run again.
"""
import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from measure_play import Tmux, in_play, percentile

HERE = os.path.dirname(os.path.abspath(__file__))
WAITS = ("clock_nanosleep", "pselect6", "ppoll")
CALL = re.compile(r"(\d+\.\d+) (%s)\((.*)\) = (\d+).*<(\d+\.\d+)>$" % "|".join(WAITS))
TIMESPEC = re.compile(r"\{tv_sec=(\d+), tv_nsec=(\d+)\}")
END_LINE = re.compile(r"^end frames (\d+)", re.M)


class Program:
    def __init__(self, name, path, is_game):
        self.name, self.path, self.is_game = name, path, is_game
        self.lateness, self.periods, self.gaps = [], [], []  # ms, over all rounds
        self.fps = []  # one a round

    def start(self, tmux, seed, record):
        """Starts the program and brings it to its idle state; returns its pid."""
        if self.is_game:
            tmux.start("'%s' --seed %d --record '%s'" % (self.path, seed, record))
            tmux.wait_for(lambda s: "WIN!" in s)
            tmux.keys("Space")
            tmux.wait_for(in_play)
        else:
            tmux.start("'%s'" % self.path)
        time.sleep(1.0)
        return tmux.pane_pid()


def realtime_less_monotonic():
    """CLOCK_REALTIME - CLOCK_MONOTONIC in seconds, read as close together as Python can."""
    before = time.clock_gettime(time.CLOCK_MONOTONIC)
    real = time.clock_gettime(time.CLOCK_REALTIME)
    after = time.clock_gettime(time.CLOCK_MONOTONIC)
    return real - (before + after) / 2.0


def wakes(pid, seconds, out):
    """(deadline, end) on the monotonic clock, in seconds, of every wait that ran to its deadline."""
    offset = realtime_less_monotonic()
    subprocess.run(["timeout", "-s", "INT", str(seconds), "strace", "-ttt", "-T", "-e",
                    "trace=" + ",".join(WAITS), "-e", "signal=none", "-o", out, "-p", str(pid)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = []
    with open(out, errors="replace") as f:
        for line in f:
            m = CALL.match(line.strip())
            if not m or m.group(4) != "0":  # input came, or the wait was cut short
                continue
            spec = TIMESPEC.search(m.group(3))
            if not spec:
                continue
            start = float(m.group(1)) - offset
            given = int(spec.group(1)) + int(spec.group(2)) / 1e9
            if m.group(2) == "clock_nanosleep" and "TIMER_ABSTIME" in m.group(3):
                deadline = given
            else:
                deadline = math.floor((start + given) * 1000.0) / 1000.0
            found.append((deadline, start + float(m.group(5))))
    return found


def clock_rate(tmux, record, seconds):
    """Frames a second of the game's clock: the frames of the saves of the recording against their times."""
    saves, seen = [], None
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        time.sleep(0.02)
        try:
            stamp = os.stat(record).st_mtime_ns
            if stamp == seen:
                continue
            with open(record) as f:
                m = END_LINE.search(f.read())
        except OSError:
            continue  # between the temporary file's rename and our look
        if m:
            seen = stamp
            saves.append((stamp / 1e9, int(m.group(1))))
    if len(saves) < 2 or not in_play(tmux.screen()):
        return None
    (t0, n0), (t1, n1) = saves[0], saves[-1]
    return (n1 - n0) / (t1 - t0)


def sample(tmux, program, args, workdir):
    record = os.path.join(workdir, "idle.quendrax")
    for _ in range(5):
        for leftover in (record, record + ".lock"):
            if os.path.exists(leftover):
                os.remove(leftover)
        pid = program.start(tmux, args.seed, record)
        found = wakes(pid, args.trace_seconds, os.path.join(workdir, "waits.txt"))
        fps = clock_rate(tmux, record, args.seconds) if program.is_game else 0.0
        ok = fps is not None and in_play(tmux.screen()) if program.is_game else True
        tmux.stop()
        if not ok:
            print("the player's soldier died during the sample; starting again", file=sys.stderr)
            continue
        if len(found) < 2:
            raise SystemExit("no waits of %s in the trace" % program.name)
        late = [(end - deadline) * 1000.0 for deadline, end in found]
        program.lateness += late
        program.periods += [10.0 + b - a for a, b in zip(late, late[1:])]
        program.gaps += [(b[1] - a[1]) * 1000.0 for a, b in zip(found, found[1:])]
        program.fps.append(fps)
        return
    raise SystemExit("no idle sample of %s" % program.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--game", action="append", default=[], metavar="NAME=PATH",
                        help="another build of the game to measure in the same rounds")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--trace-seconds", type=int, default=10)
    parser.add_argument("--seed", type=int, default=2)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    programs = [Program("sleep floor", os.path.join(build, "bench", "quendrax_floor_sleep"), False),
                Program("game", os.path.join(build, "quendrax"), True)]
    for extra in args.game:
        name, _, path = extra.partition("=")
        programs.append(Program(name, os.path.abspath(path), True))
    for p in programs:
        if not os.access(p.path, os.X_OK):
            raise SystemExit("no program at %s (build with QUENDRAX_BENCH=ON)" % p.path)
    if not shutil.which("strace"):
        raise SystemExit("strace is missing (tools/deps.sh bench)")

    workdir = tempfile.mkdtemp(prefix="quendrax-clock-")
    tmux = Tmux(workdir)
    try:
        for r in range(args.rounds):
            turn = r % len(programs)
            for p in programs[turn:] + programs[:turn]:
                sample(tmux, p, args, workdir)
            print("round %d: %s" % (r + 1, ", ".join("%s %.3f frames/s, lateness p99 %.3f ms" % (
                p.name, p.fps[-1], percentile(p.lateness, 99)) for p in programs)), file=sys.stderr)
    finally:
        tmux.stop()
        shutil.rmtree(workdir, ignore_errors=True)

    print("idle level 1 of seed %d in an 80 x 25 tmux pane; %d alternated rounds: %d s traced (strace), "
          "then %d s of the recording's saves" % (args.seed, args.rounds, args.trace_seconds, args.seconds))
    print("%-12s %8s %11s %8s %8s %9s %8s %8s %11s" % ("program", "wakes", "late p50", "p99", "worst",
                                                       "period p50", "p99", "gap p50", "frames/s"))
    for p in programs:
        print("%-12s %8d %8.3f ms %8.3f %8.3f %7.3f ms %8.3f %8.1f %11s" % (
            p.name, len(p.lateness), statistics.median(p.lateness), percentile(p.lateness, 99), max(p.lateness),
            statistics.median(p.periods), percentile(p.periods, 99), statistics.median(p.gaps),
            "%.3f" % statistics.median(p.fps) if p.is_game else "-"))
        if p.is_game:
            print("%-12s frames a second, rounds: %s" % ("", " ".join("%.3f" % x for x in p.fps)))


if __name__ == "__main__":
    main()
