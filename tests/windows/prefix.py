#!/usr/bin/env python3
"""The Wine prefix the Windows tests share within one run: made afresh (wineboot -i, once: Wine is slow
to set one up) before the first of them, and removed, its Wine server ended, after the last.

usage: prefix.py make|remove DIR"""
import os
import shutil
import subprocess
import sys


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("make", "remove"):
        sys.exit(__doc__)
    action, prefix = sys.argv[1], os.path.abspath(sys.argv[2])
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    if os.path.isdir(prefix):
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        shutil.rmtree(prefix, ignore_errors=True)
    if action == "remove":
        print("Wine prefix removed: %s" % prefix)
        return
    # No display: Wine's first start would otherwise offer to install its own Mono and Gecko.
    env.pop("DISPLAY", None)
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    done = subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    subprocess.run(["wineserver", "-w"], env=env, check=False)
    if done.returncode != 0 or not os.path.exists(os.path.join(prefix, "system.reg")):
        sys.exit("wineboot failed (status %d):\n%s" % (done.returncode, done.stdout[-2000:]))
    print("Wine prefix made: %s" % prefix)


if __name__ == "__main__":
    main()
