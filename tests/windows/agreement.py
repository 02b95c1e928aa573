#!/usr/bin/env python3
"""The rules built for Windows agree with the native ones: quendrax-sim.exe run under Wine prints byte
for byte what the native driver prints (standard output, standard error and exit status; lines end in
\\n alone), on every golden run, on generated cases over all levels, and on bad command lines. The
cases are the web driver's (tests/web/agreement.py).

usage: agreement.py NATIVE_SIM WINE WINDOWS_SIM_EXE [CASES]"""
import concurrent.futures
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import agreement as cases_from  # noqa: E402

# Wine processes are heavy: a few at a time.
WORKERS = 4


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    native, wine, exe = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 300
    windows = [wine, exe]
    cases = list(cases_from.golden_cases())
    cases += list(cases_from.generated_cases(count))
    cases += [("bad line %d" % i, args) for i, args in enumerate(cases_from.BAD_LINES)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
        problems = [p for p in pool.map(lambda c: cases_from.compare(native, windows, *c), cases) if p]
    for p in problems:
        print(p.replace(", web ", ", Windows "))
    if problems:
        sys.exit("%d of %d cases differ between the native and the Windows driver" % (len(problems), len(cases)))
    print("native and Windows drivers agree on %d cases" % len(cases))


if __name__ == "__main__":
    main()
