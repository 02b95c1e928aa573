#!/usr/bin/env python3
"""Measures the real game from outside while it plays in tmux at 80 x 25 with LANG=C.UTF-8.

  bench/measure_play.py [GAME] [--seconds N] [--starts N]

Time to first screen: the game is started afresh under `strace -f --seccomp-bpf -ttt -e
trace=execve,write` (only those two calls stop it), STARTS times; from its execve to its first
write to the terminal, and to the write that completes the title screen.

Then one game is started without any tracer, a key leaves the title screen and level 1 is left
idle. Processor use over N seconds from /proc/PID/schedstat (nanoseconds on a processor) and
/proc/PID/stat (utime + stime in clock ticks); then N seconds of `perf trace -e
clock_nanosleep,pselect6,ppoll` (kernel tracepoints, no stop of the game; strace -T if perf trace is
missing): the game's wake-ups a second and the time between them. The game sleeps across the frames
whose screen does not change, so a wake-up is a changed screen or a key, not a frame; its frame clock
is measured by bench/measure_frame_clock.py. Peak resident memory is VmHWM of /proc/PID/status at the end. If the
player's soldier dies before the end (the level is busy on its own), the play is started again.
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

# The game's waits: to a frame's deadline, on the terminal with a deadline, and on it for a hang-up.
WAITS = ("clock_nanosleep", "pselect6", "ppoll")

HERE = os.path.dirname(os.path.abspath(__file__))


class Tmux:
    """A private tmux server with one 80 x 25 window; its own socket, its own working directory."""

    def __init__(self, workdir):
        self.socket = "quendrax-measure-%d" % os.getpid()
        self.workdir = workdir

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def start(self, command):
        self.stop()
        script = "cd '%s' && exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color %s" % (
            self.workdir, command)
        self.run("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "play",
                 "sh", "-c", script)
        self.run("set-option", "-g", "status", "off")
        self.run("set-option", "-g", "escape-time", "0")
        self.run("resize-window", "-t", "play", "-x", "80", "-y", "25")

    def pane_pid(self):
        return int(self.run("display-message", "-p", "-t", "play", "#{pane_pid}").strip())

    def screen(self):
        return self.run("capture-pane", "-p", "-t", "play", check=False)

    def keys(self, *keys):
        self.run("send-keys", "-t", "play", *keys)

    def wait_for(self, test, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            text = self.screen()
            if test(text):
                return text
            time.sleep(0.02)
        raise SystemExit("timed out; the screen was:\n" + self.screen())

    def stop(self):
        self.run("kill-server", check=False)


def add_game_option(parser):
    parser.add_argument("--game", action="append", default=[], metavar="NAME=PATH",
                        help="another build of the game to measure in the same rounds")


def named_paths(games):
    """(NAME, absolute PATH) of each --game NAME=PATH."""
    return [(name, os.path.abspath(path)) for name, _, path in (game.partition("=") for game in games)]


def rounds_in_turn(rounds, items):
    """(round, order of items) for each round, the order turned by one each round, so that a noisy
    moment of the machine falls on each of them in turn."""
    for r in range(rounds):
        turn = r % len(items)
        yield r, items[turn:] + items[:turn]


def percentile(values, p):
    ordered = sorted(values)
    rank = max(0, min(len(ordered) - 1, int(round(p / 100.0 * len(ordered) + 0.5)) - 1))
    return ordered[rank]


def measure_start(tmux, game, trace):
    """Milliseconds from execve to the first write, and to the write that ends the title screen."""
    if os.path.exists(trace):
        os.remove(trace)
    tmux.start("strace -f --seccomp-bpf -ttt -s 65536 -e trace=execve,write -o '%s' '%s'" % (trace, game))
    deadline = time.time() + 10
    exec_at = first = title = None
    while time.time() < deadline and title is None:
        time.sleep(0.05)
        if not os.path.exists(trace):
            continue
        with open(trace, errors="replace") as f:
            for line in f:
                m = re.match(r"\d+ +(\d+\.\d+) (\w+)\((\d*)", line)
                if not m:
                    continue
                at, call, fd = float(m.group(1)), m.group(2), m.group(3)
                if call == "execve" and exec_at is None:
                    exec_at = at
                elif call == "write" and fd == "1" and exec_at is not None:
                    if first is None:
                        first = at
                    if "WIN!" in line:
                        title = at
                        break
    tmux.stop()
    if exec_at is None or first is None or title is None:
        raise SystemExit("no title screen in the trace " + trace)
    return (first - exec_at) * 1000.0, (title - exec_at) * 1000.0


def thread_counters(pid):
    """{thread id: (nanoseconds on a processor, voluntary, involuntary context switches)} of pid's
    threads. A voluntary switch is a thread giving the processor away to wait, so each is followed by
    a wake-up."""
    threads = {}
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
            ns = int(f.read().split()[0])
        voluntary = involuntary = 0
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    voluntary = int(line.split()[1])
                elif line.startswith("nonvoluntary_ctxt_switches:"):
                    involuntary = int(line.split()[1])
        threads[int(task)] = (ns, voluntary, involuntary)
    return threads


def task_counters(pid):
    """thread_counters summed over pid's threads."""
    return tuple(sum(c[i] for c in thread_counters(pid).values()) for i in range(3))


def cpu_reading(pid):
    """(nanoseconds on a processor, utime + stime in clock ticks) of every thread of pid."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return task_counters(pid)[0], int(fields[11]) + int(fields[12])


def status_kb(pid, name):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return -1


def wait_ends(pid, seconds, out):
    """End times (seconds) of the game's waits over `seconds`, by perf trace (strace -T if none), and
    how they were seen."""
    ends = []
    if shutil.which("perf"):
        subprocess.run(["timeout", "-s", "INT", str(seconds), "perf", "trace", "-p", str(pid),
                        "-e", ",".join(WAITS), "-o", out],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pattern = re.compile(r"\s*(\d+\.\d+) \(\s*(\d+\.\d+) ms\): (\S+ )?(%s)\(" % "|".join(WAITS))
        with open(out, errors="replace") as f:
            for line in f:
                m = pattern.match(line)
                if m:
                    ends.append((float(m.group(1)) + float(m.group(2))) / 1000.0)
        if len(ends) >= 10:
            return ends, "perf trace -p PID -e " + ",".join(WAITS)
    subprocess.run(["timeout", "-s", "INT", str(seconds), "strace", "-ttt", "-T", "-e",
                    "trace=" + ",".join(WAITS), "-o", out, "-p", str(pid)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ends = []
    pattern = re.compile(r"(\d+\.\d+) (%s)\(.*<(\d+\.\d+)>$" % "|".join(WAITS))
    with open(out, errors="replace") as f:
        for line in f:
            m = pattern.match(line.strip())
            if m:
                ends.append(float(m.group(1)) + float(m.group(3)))
    return ends, "strace -ttt -T -e trace=%s -p PID" % ",".join(WAITS)


def in_play(screen):
    """The battlefield is up: the goal line's blocks fill the last column, and the game goes on."""
    rows = screen.split("\n")[:25]
    blocks = sum(1 for r in rows if len(r) >= 80 and r[79] == "\u2588")
    return blocks >= 20 and "GAME OVER" not in screen


def measure_play(tmux, game, seconds, workdir):
    tmux.start("'%s'" % game)
    pid = tmux.pane_pid()
    tmux.wait_for(lambda s: "WIN!" in s)
    tmux.keys("Space")
    tmux.wait_for(in_play)
    time.sleep(1.0)

    wall0 = time.monotonic()
    ns0, ticks0 = cpu_reading(pid)
    time.sleep(seconds)
    ns1, ticks1 = cpu_reading(pid)
    wall1 = time.monotonic()
    if not in_play(tmux.screen()):
        return None
    wall = wall1 - wall0
    hz = os.sysconf("SC_CLK_TCK")
    cpu_sched = (ns1 - ns0) / 1e9 / wall * 100.0
    cpu_stat = (ticks1 - ticks0) / hz / wall * 100.0

    ends, how = wait_ends(pid, seconds, os.path.join(workdir, "waits.txt"))
    if not in_play(tmux.screen()):
        return None
    periods = [(b - a) * 1000.0 for a, b in zip(ends, ends[1:])]
    result = {
        "pid": pid,
        "cpu_sched": cpu_sched,
        "cpu_stat": cpu_stat,
        "wall": wall,
        "how": how,
        "wakes": len(periods),
        "per_second": len(periods) / (ends[-1] - ends[0]),
        "p50": statistics.median(periods),
        "p99": percentile(periods, 99),
        "max": max(periods),
        "hwm": status_kb(pid, "VmHWM"),
        "rss": status_kb(pid, "VmRSS"),
    }
    # Leave: Esc ends the level, any key ends the game-over screen.
    tmux.keys("Escape")
    tmux.wait_for(lambda s: "GAME OVER" in s)
    tmux.keys("Space")
    time.sleep(0.2)
    tmux.stop()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("game", nargs="?", default=os.path.join(HERE, "..", "build", "quendrax"))
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--starts", type=int, default=5)
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    if not os.access(game, os.X_OK):
        raise SystemExit("no game at " + game)

    workdir = tempfile.mkdtemp(prefix="quendrax-measure-")
    tmux = Tmux(workdir)
    try:
        starts = [measure_start(tmux, game, os.path.join(workdir, "start%d.txt" % i)) for i in range(args.starts)]
        firsts = [s[0] for s in starts]
        titles = [s[1] for s in starts]
        play = None
        for attempt in range(5):
            play = measure_play(tmux, game, args.seconds, workdir)
            if play:
                break
            print("the player's soldier died during the measurement; starting again", file=sys.stderr)
        if not play:
            raise SystemExit("no idle run of %d s without a death" % (2 * args.seconds))
    finally:
        tmux.stop()
        shutil.rmtree(workdir, ignore_errors=True)

    print("game: %s" % game)
    print("first write to the terminal after execve: median %.1f ms, worst %.1f ms of %d starts"
          % (statistics.median(firsts), max(firsts), len(firsts)))
    print("title screen complete after execve:       median %.1f ms, worst %.1f ms of %d starts"
          % (statistics.median(titles), max(titles), len(titles)))
    print("processor use, idle in level 1, %.1f s:     %.2f %% of one core (schedstat), %.2f %% (utime+stime)"
          % (play["wall"], play["cpu_sched"], play["cpu_stat"]))
    print("wake-ups a second (%s): %.2f over %d wake-ups" % (play["how"], play["per_second"], play["wakes"]))
    print("time between wake-ups: median %.3f ms, 99th percentile %.3f ms, longest %.3f ms"
          % (play["p50"], play["p99"], play["max"]))
    print("peak resident memory (VmHWM): %d kB; resident now (VmRSS): %d kB" % (play["hwm"], play["rss"]))


if __name__ == "__main__":
    main()
