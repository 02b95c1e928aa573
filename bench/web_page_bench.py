#!/usr/bin/env python3
"""Figures of the web page in headless Chromium, and one frame's time in WebAssembly beside native:

    python3 bench/web_page_bench.py BUILD [--screenshot doc/web-screenshot.png]

BUILD is a native build directory with the web build in BUILD/web (./test.sh makes both). Prints the
page's download size, the time from the start of the load to the first screen, the frames per second
during play, and the frame-time program's figures natively and under Node.js. A benchmark, not a test:
it fails only when it cannot measure."""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from browser import Browser, PageServer  # noqa: E402

PLAY_SECONDS = 5.0
LOADS = 7


def quiet_seed(sim):
    """A seed whose first level lets the player stand idle past the measurement, alive."""
    for seed in range(1, 1000):
        out = subprocess.run([sim, "--seed", str(seed), "--frames", "1500"], stdout=subprocess.PIPE,
                             check=True, universal_newlines=True).stdout
        if "outcome playing" in out and "countdown 0" in out and "soldier Player" in out:
            return seed
    sys.exit("no quiet seed found")


def page_size(page):
    return {name: os.path.getsize(os.path.join(page, name)) for name in ("index.html", "index.js", "index.wasm")}


def first_screen_times(url):
    """Milliseconds from the start of navigation to the first screen drawn: a first load, then reloads."""
    times = []
    b = Browser()
    try:
        for i in range(LOADS):
            if i == 0:
                b.driver.get(url)
            else:
                b.driver.refresh()
            b.wait("the title", b.loaded)
            times.append(b.js("return window.quendrax.firstScreenAt()"))
    finally:
        b.close()
    return times


def play(url, seed, screenshot):
    b = Browser("window.quendraxFirstClockReading = %d;" % seed)
    try:
        b.driver.get(url)
        b.wait("the title", b.loaded)
        b.key("Space", " ")
        b.wait("play", lambda: b.state()["soldiers"] > 0)
        time.sleep(0.5)
        # Counted inside the page, so the driver's own delays do not enter the figure.
        fps = b.driver.execute_async_script("""
            var done = arguments[arguments.length - 1], q = window.quendrax;
            var s0 = q.shows(), t0 = performance.now();
            setTimeout(function() { done((q.shows() - s0) * 1000 / (performance.now() - t0)); }, %d);
        """ % (PLAY_SECONDS * 1000))
        if screenshot:
            for code, key in (("Numpad6", "6"), ("Numpad6", "6"), ("Numpad3", "3"), ("ArrowRight", "ArrowRight")):
                b.key(code, key)
                time.sleep(0.15)
            b.driver.find_element("id", "screen").screenshot(screenshot)
        return fps
    finally:
        b.close()


def frame_times(build):
    native = os.path.join(build, "bench", "quendrax_frame_time")
    web = os.path.join(build, "web", "quendrax-frame-time.js")
    out = {}
    if os.path.exists(native):
        out["native"] = subprocess.run([native], stdout=subprocess.PIPE, check=True, universal_newlines=True).stdout
    out["wasm (Node.js)"] = subprocess.run(["node", web], stdout=subprocess.PIPE, check=True,
                                           universal_newlines=True).stdout
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    page = os.path.join(args.build, "web", "page")
    sizes = page_size(page)
    print("page download: %d bytes (%s)" % (sum(sizes.values()), ", ".join("%s %d" % kv for kv in sizes.items())))
    server = PageServer(page)
    try:
        times = first_screen_times(server.url)
        print("load to first screen: first load %.1f ms, reloads median %.1f ms (of %d)"
              % (times[0], statistics.median(times[1:]), len(times) - 1))
        fps = play(server.url, quiet_seed(os.path.join(args.build, "quendrax-sim")), args.screenshot)
        print("frames per second during play: %.1f" % fps)
    finally:
        server.close()
    for name, text in frame_times(args.build).items():
        for line in text.splitlines():
            print("%s %s" % (name, line))


if __name__ == "__main__":
    main()
