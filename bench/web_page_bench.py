#!/usr/bin/env python3
"""Figures of the web page in headless Chromium and Firefox, and one frame's time in WebAssembly
beside native:

    python3 bench/web_page_bench.py BUILD [--screenshot doc/web-screenshot.png] [--idle-seconds 20]
                                          [--rounds 3] [--only idle,slow,...]

BUILD is a native build directory with the web build in BUILD/web (./test.sh makes both). Prints the
page's download on a first visit (each file a fresh browser asks for); the time from the start of the load to the first screen on localhost (a first
load, then reloads) and on a slow link (150 ms each way and 1.6 Mbit/s, emulated by Chromium, a first
load of a fresh browser each round); the frames per second and the frame period during play in
Chromium and in Firefox; the processor time per wall second of Chromium's renderer and GPU processes
with the game idle in level 1, beside a blank page and beside bench/floor_timer.html (a 10 ms timer
that draws nothing), a fresh browser for each, the three in turn in every round; and the frame-time
program's figures natively, under Node.js and as a page in headless Chromium. Medians throughout. A
benchmark, not a test: it fails only when it cannot measure."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from browser import Browser, Firefox, IsolatedPageServer, PageServer  # noqa: E402

PLAY_SECONDS = 5.0
LOADS = 7
SLOW_LOADS = 5
FRAME_TIME_RUNS = 5
# The slow link: Chromium adds this latency to every response and limits the download to this rate.
SLOW_LATENCY_MS = 150
SLOW_BITS_PER_SECOND = 1.6e6


def quiet_seed(sim, seconds):
    """A seed whose first level lets the player stand idle for `seconds` and more, alive."""
    for seed in range(1, 1000):
        out = subprocess.run([sim, "--seed", str(seed), "--frames", str(int(100 * seconds) + 500)], stdout=subprocess.PIPE,
                             check=True, universal_newlines=True).stdout
        if "outcome playing" in out and "countdown 0" in out and "soldier Player" in out:
            return seed
    sys.exit("no quiet seed found")


def page_size(page):
    """The bytes of each file a first visit downloads (the page, what it loads and what its service
    worker keeps), from a fresh browser; the folder also holds files a first visit never asks for."""
    server = PageServer(page)
    b = Browser()
    try:
        b.get(server.url)
        end = time.monotonic() + 30
        while not b.js("return !!navigator.serviceWorker.controller") and time.monotonic() < end:
            time.sleep(0.05)
        served = [path for path, code in server.served if code == 200]
    finally:
        b.close()
        server.close()
    names = sorted("index.html" if path == "/" else path.lstrip("/") for path in served)
    return {name: os.path.getsize(os.path.join(page, name)) for name in names}


def slow_first_screens(url):
    """Milliseconds from the start of navigation to the first screen painted, on the slow link, each a
    first load of a fresh browser (nothing cached, no service worker yet)."""
    times = []
    for _ in range(SLOW_LOADS):
        b = Browser()
        try:
            b.driver.execute_cdp_cmd("Network.enable", {})
            b.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": SLOW_LATENCY_MS, "downloadThroughput": SLOW_BITS_PER_SECOND / 8,
                "uploadThroughput": SLOW_BITS_PER_SECOND / 8})
            b.get(url)
            b.wait("the title", b.loaded, timeout=30)
            times.append(b.js("return window.quendrax.firstScreenAt()"))
        finally:
            b.close()
    return times


def first_screen_times(url):
    """Milliseconds from the start of navigation to the first screen drawn: a first load, then reloads."""
    times = []
    b = Browser()
    try:
        for i in range(LOADS):
            if i == 0:
                b.get(url)
            else:
                b.refresh()
            b.wait("the title", b.loaded)
            times.append(b.js("return window.quendrax.firstScreenAt()"))
    finally:
        b.close()
    return times


def play(make, url, seed, screenshot=None):
    """Frames per second during play, counted inside the page so the driver's delays do not enter the
    figure, and the frame periods (ms) seen by the page as each frame is handed over."""
    b = make("window.quendraxFirstClockReading = %d;" % seed)
    try:
        b.get(url)
        b.wait("the title", b.loaded)
        b.key("Space", " ")
        b.wait("play", lambda: b.state()["soldiers"] > 0)
        time.sleep(0.5)
        b.js("window.quendraxFrameTimes = [];")
        time.sleep(PLAY_SECONDS)
        stamps = b.js("var t = window.quendraxFrameTimes; window.quendraxFrameTimes = null; return t;")
        fps = (len(stamps) - 1) * 1000 / (stamps[-1] - stamps[0])
        periods = sorted(b - a for a, b in zip(stamps, stamps[1:]))
        if screenshot:
            for code, key in (("Numpad6", "6"), ("Numpad6", "6"), ("Numpad3", "3"), ("ArrowRight", "ArrowRight")):
                b.key(code, key)
                time.sleep(0.15)
            b.driver.find_element("id", "screen").screenshot(screenshot)
        return fps, periods
    finally:
        b.close()


def percentile(values, fraction):
    return values[min(len(values) - 1, int(fraction * len(values)))]


def processes_of(root):
    """The process ids under root, root included, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def browser_work(root):
    """Processor seconds so far of the renderer and GPU processes under root, all their threads, by
    thread (Chromium writes its arguments over its command line as one string)."""
    work = {}
    for pid in processes_of(root):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ")
            if b"--type=renderer" not in command and b"--type=gpu-process" not in command:
                continue
            for task in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    work[(pid, task)] = int(f.read().split()[0]) / 1e9
        except OSError:
            continue
    return work


def idle_load(url, seed, seconds, game):
    """Processor time per wall second of the renderer and GPU processes of a fresh Chromium showing
    url for `seconds`; the game is started and left idle in level 1 first."""
    b = Browser("window.quendraxFirstClockReading = %d;" % seed)
    try:
        b.get(url)
        if game:
            b.wait("the title", b.loaded)
            b.key("Space", " ")
            b.wait("play", lambda: b.state()["soldiers"] > 0)
        time.sleep(1.0)
        root = b.driver.service.process.pid
        before, t0 = browser_work(root), time.monotonic()
        time.sleep(seconds)
        after, t1 = browser_work(root), time.monotonic()
        if game and b.state()["soldiers"] == 0:
            sys.exit("the idle game ended during the measurement")
        return sum(after[key] - before.get(key, 0.0) for key in after) / (t1 - t0)
    finally:
        b.close()


def idle_rounds(page_url, floor_url, blank_url, seed, seconds, rounds):
    """{'blank': [...], 'timer floor': [...], 'game': [...]} over the rounds, the order turning."""
    kinds = [("blank", blank_url, False), ("timer floor", floor_url, False), ("game", page_url, True)]
    out = {name: [] for name, _, _ in kinds}
    for r in range(rounds):
        for name, url, game in kinds[r % 3:] + kinds[:r % 3]:
            out[name].append(idle_load(url, seed, seconds, game))
    return out


def frame_time_figures(text):
    """{'busy level 5': microseconds, ...} from the frame-time program's lines."""
    figures = {m.group(1): float(m.group(2)) for m in re.finditer(r"^frame (.+): ([0-9.]+) us$", text, re.M)}
    if not figures:
        sys.exit("no frame times in: %r" % text)
    return figures


def chromium_frame_times(folder, runs):
    """The frame-time page's lines, one load for each run. Served isolated from other origins, so the
    page's clock steps by 5 µs, not 100 µs. Its main runs on the page's own thread, and the driver's
    scripts wait behind it: the wait covers a slow machine."""
    server = IsolatedPageServer(folder)
    b = Browser()
    texts = []
    try:
        for _ in range(runs):
            b.driver.get(server.url)
            state = b.wait("the frame times", lambda: b.js(
                "var f = window.frameTime; return f && (f.done || f.failed) && f"), timeout=120)
            if state["failed"] or not b.js("return window.crossOriginIsolated"):
                sys.exit("the frame-time page failed: %s" % (state["failed"] or "not isolated"))
            texts.append("\n".join(state["lines"]))
    finally:
        b.close()
        server.close()
    return texts


def frame_times(build, runs):
    """{machine: {frame: median microseconds over the runs}}, machines in the order printed."""
    native = os.path.join(build, "bench", "quendrax_frame_time")
    web = os.path.join(build, "web")
    texts = {}

    def run(command):
        return [subprocess.run(command, stdout=subprocess.PIPE, check=True, universal_newlines=True).stdout
                for _ in range(runs)]

    if os.path.exists(native):
        texts["native"] = run([native])
    texts["wasm Node.js"] = run(["node", os.path.join(web, "quendrax-frame-time.js")])
    texts["wasm Chromium"] = chromium_frame_times(os.path.join(web, "frame-time"), runs)
    out = {}
    for machine, outputs in texts.items():
        figures = [frame_time_figures(text) for text in outputs]
        out[machine] = {frame: statistics.median(f[frame] for f in figures) for frame in figures[0]}
    return out


def print_frame_times(times):
    machines = list(times)
    frames = list(next(iter(times.values())))
    print("one frame, median of %d runs (best round of each run), us:" % FRAME_TIME_RUNS)
    print("  %-16s" % "" + "".join("%15s" % m for m in machines))
    for frame in frames:
        print("  %-16s" % frame + "".join("%15.2f" % times[m][frame] for m in machines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--screenshot")
    parser.add_argument("--idle-seconds", type=float, default=20.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", default="size,load,slow,play,idle,frame",
                        help="which figures, of size,load,slow,play,idle,frame")
    args = parser.parse_args()
    only = set(args.only.split(","))
    page = os.path.join(args.build, "web", "page")
    if not os.path.exists(os.path.join(page, "index.html")):
        sys.exit("no page in %s: build it first (./test.sh, or cmake --build %s)" % (page, args.build))
    if "size" in only:
        sizes = page_size(page)
        print("page download: %d bytes (%s)" % (sum(sizes.values()), ", ".join("%s %d" % kv for kv in sizes.items())))
    server = PageServer(page)
    floors = tempfile.mkdtemp(prefix="quendrax-floors-")
    shutil.copy(os.path.join(HERE, "floor_timer.html"), floors)
    with open(os.path.join(floors, "blank.html"), "w") as f:
        f.write("<!doctype html><title>blank</title><body style=\"background: #000\"></body>\n")
    floor_server = PageServer(floors)
    try:
        if "load" in only:
            times = first_screen_times(server.url)
            print("load to first screen, localhost: first load %.1f ms, reloads median %.1f ms (of %d)"
                  % (times[0], statistics.median(times[1:]), len(times) - 1))
        if "slow" in only:
            times = slow_first_screens(server.url)
            print("load to first screen, %d ms and %.1f Mbit/s: median %.0f ms, %s ms (first loads of fresh browsers)"
                  % (SLOW_LATENCY_MS, SLOW_BITS_PER_SECOND / 1e6, statistics.median(times),
                     " ".join("%.0f" % t for t in times)))
        seed = quiet_seed(os.path.join(args.build, "quendrax-sim"), max(PLAY_SECONDS, args.idle_seconds) + 5)
        if "play" in only:
            for make in (Browser, Firefox):
                fps, periods = play(make, server.url, seed, args.screenshot if make is Browser else None)
                print("play in %s: %.2f frames a second; frame period median %.2f ms, p99 %.2f ms, longest %.2f ms"
                      % (make.name, fps, statistics.median(periods), percentile(periods, 0.99), periods[-1]))
        if "idle" in only:
            load = idle_rounds(server.url, floor_server.url + "floor_timer.html", floor_server.url + "blank.html",
                               seed, args.idle_seconds, args.rounds)
            medians = {name: statistics.median(values) for name, values in load.items()}
            print("idle, processor time per wall second of Chromium's renderer and GPU processes, median of %d "
                  "rounds of %.0f s: blank page %.4f, timer floor %.4f, game idle in level 1 %.4f"
                  % (args.rounds, args.idle_seconds, medians["blank"], medians["timer floor"], medians["game"]))
            print("idle ratio, the game against the timer floor: %.2f (rounds: %s)"
                  % (medians["game"] / medians["timer floor"],
                     " ".join("%.2f" % (g / f) for g, f in zip(load["game"], load["timer floor"]))))
    finally:
        server.close()
        floor_server.close()
        shutil.rmtree(floors, ignore_errors=True)
    if "frame" in only:
        print_frame_times(frame_times(args.build, FRAME_TIME_RUNS))


if __name__ == "__main__":
    main()
