#!/usr/bin/env python3
"""The rules built for Windows agree with the native ones: quendrax-sim.exe run under Wine prints byte
for byte what the native driver prints (standard output, standard error and exit status; lines end in
\\n alone), on every golden run, on generated cases over all levels, and on bad command lines. The
cases are the web driver's (tests/web/agreement.py). A case that differs is shown with what the
Windows side wrote; one that Wine did not start (no output from the driver) is run once more.

usage: agreement.py NATIVE_SIM WINE WINDOWS_SIM_EXE [CASES]"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import agreement  # noqa: E402  (the web driver's, whose cases and comparison these are)

# Wine processes are heavy: a few at a time.
WORKERS = 4
# Every line the driver writes to standard error begins so.
DRIVER = b"quendrax-sim: "


def not_started(result):
    """Why Wine did not start the driver, or None when the driver ran. A driver that ran wrote its
    output or its own line of error; a run with neither is Wine's failure (its own message, if any,
    on standard error), not the driver's."""
    status, output, error = result
    if output or error.startswith(DRIVER):
        return None
    return "status %d, no output, standard error %s" % (status, agreement.shown(error))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    native, wine, exe = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 300
    agreement.agree(native, [wine, exe], "Windows", count, WORKERS, not_started)


if __name__ == "__main__":
    main()
