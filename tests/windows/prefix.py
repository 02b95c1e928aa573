#!/usr/bin/env python3
"""The Wine prefix the Windows tests share within one run: made afresh (wineboot -i, once: Wine is slow
to set one up) before the first of them, and removed, its Wine server ended, after the last.

usage: prefix.py make|remove DIR"""
import os
import shutil
import subprocess
import sys

# A loaded machine now and then fails Wine's first start of a new prefix ("ShellExecuteEx failed:
# Internal error" with wineboot's status 1) though the next try on a fresh prefix succeeds.
ATTEMPTS = 3


def discard(prefix, env):
    if os.path.isdir(prefix):
        subprocess.run(["wineserver", "-k"], env=env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(prefix, ignore_errors=True)


def attempt(env):
    """Makes the prefix; returns what went wrong, or None when it runs a program."""
    boot = subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)
    subprocess.run(["wineserver", "-w"], env=env, check=False)
    if not os.path.exists(os.path.join(env["WINEPREFIX"], "system.reg")):
        return "wineboot status %d, no system.reg:\n%s" % (boot.returncode, boot.stdout[-2000:])
    # The prefix is ready when it starts a program and hands back its output and status, whatever
    # wineboot's own status said.
    probe = subprocess.run(["wine", "cmd.exe", "/c", "echo", "prefix-ready"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if probe.returncode != 0 or "prefix-ready" not in probe.stdout:
        return "wineboot status %d:\n%s\na program in it: status %d:\n%s" % (
            boot.returncode, boot.stdout[-2000:], probe.returncode, probe.stdout[-2000:])
    return None


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("make", "remove"):
        sys.exit(__doc__)
    action, prefix = sys.argv[1], os.path.abspath(sys.argv[2])
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    discard(prefix, env)
    if action == "remove":
        print("Wine prefix removed: %s" % prefix)
        return
    # No display: Wine's first start would otherwise offer to install its own Mono and Gecko.
    env.pop("DISPLAY", None)
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    failures = []
    for number in range(1, ATTEMPTS + 1):
        # The last try says Wine's own errors, for the report should it fail too.
        if number == ATTEMPTS:
            env["WINEDEBUG"] = "err+all,fixme-all"
        failure = attempt(env)
        if failure is None:
            print("Wine prefix made: %s (attempt %d)" % (prefix, number))
            for earlier, text in enumerate(failures, 1):
                print("attempt %d failed: %s" % (earlier, text))
            return
        failures.append(failure)
        discard(prefix, env)
    sys.exit("wineboot failed %d times:\n%s" % (ATTEMPTS, "\n".join(
        "attempt %d: %s" % (n, text) for n, text in enumerate(failures, 1))))


if __name__ == "__main__":
    main()
