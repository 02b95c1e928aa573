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
each program is started, and one second after the field is up (or the floor started):
  TRACE-SECONDS of `strace -ttt -T -e trace=clock_nanosleep,pselect6,ppoll` on it: every wait that ran
    to its deadline, and how late it ended. A clock_nanosleep to a TIMER_ABSTIME deadline carries the
    deadline. A wait with a timeout (pselect6, ppoll) was given it just before the call: the game's
    deadlines are whole milliseconds of the monotonic clock (its frame clock counts them), and the
    trace sees the call start a little after the game read the clock, so its deadline is the whole
    millisecond at or before the start plus the timeout. The trace stops the program at each call;
    the sleep floor shows what that adds to a wait to a deadline. A wait with a timeout pays the stop
    at its start too: the kernel counts the timeout from the end of that stop, after the moment the
    game read the clock, so its lateness is shown apart.
  then, the game only, a second start with --record, untraced: SECONDS after the key that leaves the
    title (the level's first frame begins as it comes), a key the rules do nothing with (MARK), and the
    frames before it in the recording's next save (its frame is the first to begin after it came)
    against the wall time between the two keys: frames a second of the game's clock, within about
    10 ms over SECONDS.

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

from measure_play import WAITS, Tmux, add_game_option, in_play, named_paths, percentile, rounds_in_turn

HERE = os.path.dirname(os.path.abspath(__file__))
CALL = re.compile(r"(\d+\.\d+) (%s)\((.*)\) = (\d+).*<(\d+\.\d+)>$" % "|".join(WAITS))
TIMESPEC = re.compile(r"\{tv_sec=(\d+), tv_nsec=(\d+)\}")
# A recording's key tokens: a run's count, if any, and the key (an escaped byte or a character).
TOKEN = re.compile(r"(?:\\([1-9][0-9]*))?(\\x[0-9a-f]{2}|[^\\])")
# The key that marks the end of the clock's span: one the rules do nothing with, read without delay (a
# lone Esc waits a moment to be told from the start of a longer sequence).
MARK = "m"


class Program:
    def __init__(self, name, path, is_game):
        self.name, self.path, self.is_game = name, path, is_game
        self.lateness, self.periods, self.gaps = [], [], []  # ms, over all rounds
        self.by_call = {}  # the lateness of each kind of wait
        self.fps = []  # one a round

    def start(self, tmux, seed, record=None):
        """Starts the program and brings it to its idle state; returns its pid and, for the game, the
        moment the key that leaves the title was sent (when its first frame begins)."""
        if not self.is_game:
            tmux.start("'%s'" % self.path)
            return tmux.pane_pid(), None
        tmux.start("'%s' --seed %d%s" % (self.path, seed, " --record '%s'" % record if record else ""))
        tmux.wait_for(lambda s: "WIN!" in s)
        sent = key(tmux, "Space")
        tmux.wait_for(in_play)
        return tmux.pane_pid(), sent


def key(tmux, name):
    """Sends a key; returns about when the program got it (the middle of the sending)."""
    before = time.monotonic()
    tmux.keys(name)
    return (before + time.monotonic()) / 2.0


def realtime_less_monotonic():
    """CLOCK_REALTIME - CLOCK_MONOTONIC in seconds, read as close together as Python can."""
    before = time.clock_gettime(time.CLOCK_MONOTONIC)
    real = time.clock_gettime(time.CLOCK_REALTIME)
    after = time.clock_gettime(time.CLOCK_MONOTONIC)
    return real - (before + after) / 2.0


def wakes(pid, seconds, out):
    """(deadline, end, call) of every wait that ran to its deadline; times on the monotonic clock, in s."""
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
            moment = TIMESPEC.search(m.group(3))
            if not moment:
                continue
            start = float(m.group(1)) - offset
            given = int(moment.group(1)) + int(moment.group(2)) / 1e9
            if m.group(2) == "clock_nanosleep" and "TIMER_ABSTIME" in m.group(3):
                deadline = given
            else:
                deadline = math.floor((start + given) * 1000.0) / 1000.0
            found.append((deadline, start + float(m.group(5)), m.group(2)))
    return found


def frames_before(text, byte):
    """The frames of a recording's keys before the first that reads `byte`, or None if none does."""
    frames = 0
    for line in text.splitlines():
        if not line.startswith("keys "):
            continue
        for count, token in TOKEN.findall(line[5:]):
            code = int(token[2:], 16) if token.startswith("\\x") else ord(token)
            if code == byte:
                return frames
            frames += int(count) if count else 1
    return None


def clock_rate(tmux, program, args, record):
    """Frames a second of the game's clock over SECONDS of idle play, from the level's first frame to
    the frame that reads a key the rules do nothing with, or None if the player's soldier died."""
    for leftover in (record, record + ".lock"):
        if os.path.exists(leftover):
            os.remove(leftover)
    _, first = program.start(tmux, args.seed, record)
    time.sleep(max(0.0, first + args.seconds - time.monotonic()))
    if not in_play(tmux.screen()):
        return None
    sent = key(tmux, MARK)
    frames, deadline = None, time.monotonic() + 5  # the key is in the next save, a second later at most
    while frames is None and time.monotonic() < deadline:
        time.sleep(0.05)
        with open(record) as f:
            frames = frames_before(f.read(), ord(MARK))
    tmux.stop()
    if frames is None:
        raise SystemExit("the key %r is in no save of %s" % (MARK, record))
    # The key's frame is the first to begin after the key came, `frames` frames after the first.
    return frames / (sent - first)


def sample(tmux, program, args, workdir):
    for _ in range(5):
        pid, _ = program.start(tmux, args.seed)
        time.sleep(1.0)
        found = wakes(pid, args.trace_seconds, os.path.join(workdir, "waits.txt"))
        ok = in_play(tmux.screen()) if program.is_game else True
        tmux.stop()
        fps = clock_rate(tmux, program, args, os.path.join(workdir, "idle.quendrax")) if ok and program.is_game else 0.0
        if not ok or fps is None:
            print("the player's soldier died during the sample; starting again", file=sys.stderr)
            continue
        if len(found) < 2:
            raise SystemExit("no waits of %s in the trace" % program.name)
        late = [(end - deadline) * 1000.0 for deadline, end, _ in found]
        program.lateness += late
        for (_, _, call), ms in zip(found, late):
            program.by_call.setdefault(call, []).append(ms)
        program.periods += [10.0 + b - a for a, b in zip(late, late[1:])]
        program.gaps += [(b[1] - a[1]) * 1000.0 for a, b in zip(found, found[1:])]
        program.fps.append(fps)
        return
    raise SystemExit("no idle sample of %s" % program.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    add_game_option(parser)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--trace-seconds", type=int, default=10)
    parser.add_argument("--seed", type=int, default=2)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    programs = [Program("sleep floor", os.path.join(build, "bench", "quendrax_floor_sleep"), False),
                Program("game", os.path.join(build, "quendrax"), True)]
    programs += [Program(name, path, True) for name, path in named_paths(args.game)]
    for p in programs:
        if not os.access(p.path, os.X_OK):
            raise SystemExit("no program at %s (build with QUENDRAX_BENCH=ON)" % p.path)
    if not shutil.which("strace"):
        raise SystemExit("strace is missing (tools/deps.sh bench)")

    workdir = tempfile.mkdtemp(prefix="quendrax-clock-")
    tmux = Tmux(workdir)
    try:
        for r, order in rounds_in_turn(args.rounds, programs):
            for p in order:
                sample(tmux, p, args, workdir)
            print("round %d: %s" % (r + 1, ", ".join("%s %.3f frames/s, lateness p99 %.3f ms" % (
                p.name, p.fps[-1], percentile(p.lateness, 99)) for p in programs)), file=sys.stderr)
    finally:
        tmux.stop()
        shutil.rmtree(workdir, ignore_errors=True)

    print("idle level 1 of seed %d in an 80 x 25 tmux pane; %d alternated rounds: %d s traced (strace), "
          "and %d s from the title's key to the mark key" % (args.seed, args.rounds, args.trace_seconds, args.seconds))
    print("%-12s %8s %11s %8s %8s %9s %8s %8s %11s" % ("program", "wakes", "late p50", "p99", "worst",
                                                       "period p50", "p99", "gap p50", "frames/s"))
    for p in programs:
        print("%-12s %8d %8.3f ms %8.3f %8.3f %7.3f ms %8.3f %8.1f %11s" % (
            p.name, len(p.lateness), statistics.median(p.lateness), percentile(p.lateness, 99), max(p.lateness),
            statistics.median(p.periods), percentile(p.periods, 99), statistics.median(p.gaps),
            "%.3f" % statistics.median(p.fps) if p.is_game else "-"))
        print("%-12s lateness by wait: %s" % ("", "; ".join(
            "%s %d, p50 %.3f, p99 %.3f ms" % (call, len(ms), statistics.median(ms), percentile(ms, 99))
            for call, ms in sorted(p.by_call.items()))))
        if p.is_game:
            print("%-12s frames a second, rounds: %s" % ("", " ".join("%.3f" % x for x in p.fps)))


if __name__ == "__main__":
    main()
