#!/usr/bin/env python3
"""Figures of the web page in headless Chromium and Firefox, and one frame's time in WebAssembly
beside native:

    python3 bench/web_page_bench.py BUILD [--screenshot doc/web-screenshot.png] [--idle-seconds 20]
                                          [--rounds 3] [--only idle,slow,...] [--browsers firefox]

BUILD is a native build directory with the web build in BUILD/web (./test.sh makes both). Prints the
page's download on a first visit (each file a fresh browser asks for); the time from the start of
the load to the first screen on localhost (a first load, then reloads) and on a slow link (150 ms
each way and 1.6 Mbit/s, emulated by Chromium, a first load of a fresh browser each round); the
frames per second and the frame period during play in Chromium and in Firefox; the processor time
per wall second with the game idle in level 1, of Chromium's renderer alone and with its GPU
process, and of Firefox's content process alone, with its parent's compositing threads and with its
whole parent process (which composites headless), beside a blank page and beside
bench/floor_timer.html (a 10 ms timer that draws nothing), a fresh browser for each, the three in
turn in every round; and the frame-time program's figures natively, under Node.js and as a page in
headless Chromium. Medians throughout. A benchmark, not a test: it fails only when it cannot
measure."""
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
    """Frames a second of the game's clock during idle play (the frames begun, read from the game with
    the page's time, so the driver's delays do not enter the figure), and the periods (ms) between the
    screens handed over: the game hands one over only when it changes."""
    b = make("window.quendraxFirstClockReading = %d;" % seed)
    clock = "var s = window.quendrax.state(); return [s.framesBegun, performance.now()];"
    try:
        b.get(url)
        b.wait("the title", b.loaded)
        b.key("Space", " ")
        b.wait("play", lambda: b.state()["soldiers"] > 0)
        time.sleep(0.5)
        b.js("window.quendraxFrameTimes = [];")
        first = b.js(clock)
        time.sleep(PLAY_SECONDS)
        last = b.js(clock)
        stamps = b.js("var t = window.quendraxFrameTimes; window.quendraxFrameTimes = null; return t;")
        fps = (last[0] - first[0]) * 1000 / (last[1] - first[1])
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


def process_part(pid, root):
    """Which part of a browser process pid is: Chromium's 'renderer' or 'gpu', Firefox's 'content' (the
    process that holds the page's site) or 'parent' (the browser's main process, where headless
    Firefox composites), or None for the rest."""
    # Chromium, and Firefox in the processes its fork server starts, write their arguments over the
    # command line as one string: the words are read from it as from a command line.
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        words = f.read().replace(b"\0", b" ").split()
    if b"--type=renderer" in words:
        return "renderer"
    if b"--type=gpu-process" in words:
        return "gpu"
    if b"-contentproc" in words:
        # The pages of a site have a process of their own, named for it; the spare processes, the
        # add-ons' and the browser's own pages' are not the page's.
        with open("/proc/%d/comm" % pid, "rb") as f:
            return "content" if f.read().startswith(b"Isolated Web") else None
    if pid == root and words and os.path.basename(words[0]).startswith(b"firefox"):
        return "parent"
    return None


# The threads of Firefox's parent process that composite the pages and keep its display's beat, by
# the start of their names.
FIREFOX_COMPOSITOR = (b"Compositor", b"Renderer", b"WR", b"Wr", b"SwComposite", b"Softwar")


def browser_work(root):
    """Processor seconds so far of each part of the browser under root (process_part, and the
    'compositor' threads of Firefox's parent), all threads, by thread."""
    work = {}
    for pid in processes_of(root):
        try:
            part = process_part(pid, root)
            if part is None:
                continue
            for task in os.listdir("/proc/%d/task" % pid):
                kind = part
                if part == "parent":
                    with open("/proc/%d/task/%s/comm" % (pid, task), "rb") as f:
                        if f.read().startswith(FIREFOX_COMPOSITOR):
                            kind = "compositor"
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    work[(kind, pid, task)] = int(f.read().split()[0]) / 1e9
        except OSError:
            continue
    return work


# The figures of each browser: its name for them, and the parts of the browser each sums. Chromium's
# renderer alone is where the page's script, layout and painting run; its GPU process composites.
# Firefox's content process runs the page; headless, its parent process composites, on threads of
# their own beside the rest of the browser's work.
MEASURES = {"Chromium": (("renderer", ("renderer",)), ("renderer+GPU", ("renderer", "gpu"))),
            "Firefox": (("content", ("content",)), ("content+compositor", ("content", "compositor")),
                        ("content+parent", ("content", "compositor", "parent")))}


def idle_load(make, url, seed, seconds, game):
    """{measure: processor time per wall second} of a fresh browser showing url for `seconds`, for
    the browser's MEASURES; the game is started and left idle in level 1 first."""
    b = make("window.quendraxFirstClockReading = %d;" % seed)
    try:
        b.get(url)
        if game:
            b.wait("the title", b.loaded)
            b.key("Space", " ")
            b.wait("play", lambda: b.state()["soldiers"] > 0)
        time.sleep(1.0)
        root = b.driver.service.process.pid if isinstance(b, Browser) else b.process.pid
        before, t0 = browser_work(root), time.monotonic()
        time.sleep(seconds)
        after, t1 = browser_work(root), time.monotonic()
        if game and b.state()["soldiers"] == 0:
            sys.exit("the idle game ended during the measurement")
        spent = {}
        for key in after:
            spent[key[0]] = spent.get(key[0], 0.0) + after[key] - before.get(key, 0.0)
        return {name: sum(spent.get(part, 0.0) for part in parts) / (t1 - t0) for name, parts in MEASURES[make.name]}
    finally:
        b.close()


KINDS = ("blank", "timer floor", "game")


def idle_rounds(make, urls, seed, seconds, rounds):
    """{measure: {kind: [per wall second, a round each]}} for the KINDS of page, each in a fresh
    browser, the order turning round by round so that none always comes first."""
    out = {name: {kind: [] for kind in KINDS} for name, _ in MEASURES[make.name]}
    for r in range(rounds):
        for kind in KINDS[r % 3:] + KINDS[:r % 3]:
            for name, value in idle_load(make, urls[kind], seed, seconds, kind == "game").items():
                out[name][kind].append(value)
    return out


def print_idle(make, load, rounds, seconds):
    for name, kinds in load.items():
        medians = {kind: statistics.median(values) for kind, values in kinds.items()}
        print("idle in %s, processor time per wall second of its %s, median of %d rounds of %.0f s: blank page "
              "%.4f, timer floor %.4f, game idle in level 1 %.4f; the game against the timer floor %.2f "
              "(rounds: %s)" % (make.name, name, rounds, seconds, medians["blank"], medians["timer floor"],
                                medians["game"], medians["game"] / medians["timer floor"],
                                " ".join("%.2f" % (g / f) for g, f in zip(kinds["game"], kinds["timer floor"]))))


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
    parser.add_argument("--browsers", default="chromium,firefox",
                        help="the browsers of the play and idle figures, of chromium,firefox")
    args = parser.parse_args()
    only = set(args.only.split(","))
    browsers = [{"chromium": Browser, "firefox": Firefox}[name] for name in args.browsers.split(",")]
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
            for make in browsers:
                fps, periods = play(make, server.url, seed, args.screenshot if make is Browser else None)
                print("idle play in %s: %.2f frames a second of the game's clock; %.1f screens handed over a "
                      "second, %.2f ms apart at the median" % (make.name, fps, len(periods) / PLAY_SECONDS,
                                                              statistics.median(periods)))
        if "idle" in only:
            urls = {"blank": floor_server.url + "blank.html", "timer floor": floor_server.url + "floor_timer.html",
                    "game": server.url}
            for make in browsers:
                print_idle(make, idle_rounds(make, urls, seed, args.idle_seconds, args.rounds), args.rounds,
                           args.idle_seconds)
    finally:
        server.close()
        floor_server.close()
        shutil.rmtree(floors, ignore_errors=True)
    if "frame" in only:
        print_frame_times(frame_times(args.build, FRAME_TIME_RUNS))


if __name__ == "__main__":
    main()
