#!/usr/bin/env python3
"""Lists the tests of the last ctest run that were skipped, each with its reason, and the checks that
passing tests skipped inside.

    tools/skipped-tests.py BUILD_DIR [--strict]

Reads BUILD_DIR/Testing/results.xml, which ./test.sh has ctest write (--output-junit), and the skip
patterns of the tests (ctest --show-only=json-v1). --strict fails on any skip whose reason is not
one of KNOWN below: reasons that follow from who runs the tests or which build it is, never from a
tool that tools/deps.sh installs. Prints nothing when nothing was skipped.
"""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# Reasons a skip may have on a machine that tools/deps.sh has set up, by what they depend on.
KNOWN = [
    ("root only", r"the superuser may"),
    ("not root", r"needs root|run as root"),
    ("a build type", r"checked in debug and sanitizer builds only|not an optimised build without sanitizers"),
    ("a sanitizer build", r"sanitizer build|under the sanitizers"),
    ("user namespaces refused, as in a chroot", r"refuses user namespaces"),
    # Debian 12's Wine cannot start a program in a working folder of over 260 characters, whatever is
    # installed beside it: the long-path rows of the Windows names' test say so and skip.
    ("Debian 12's Wine", r"Wine 8 starts no program in a working folder over 260"),
]


def skip_patterns(build):
    """Each test's SKIP_REGULAR_EXPRESSION patterns, by name."""
    out = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, check=False).stdout
    patterns = {}
    for test in json.loads(out or "{}").get("tests", []):
        for prop in test.get("properties", []):
            if prop["name"] == "SKIP_REGULAR_EXPRESSION":
                value = prop["value"]
                patterns[test["name"]] = value if isinstance(value, list) else [value]
    return patterns


def reason(output, patterns):
    """The line of a skipped test's output that says why."""
    lines = [line.strip() for line in output.splitlines()]
    # Google Test prints the reason on the lines after "file:line: Skipped".
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") and i + 1 < len(lines) and lines[i + 1]:
            return lines[i + 1]
    for pattern in patterns:
        try:
            found = [line for line in lines if re.search(pattern, line)]
        except re.error:
            continue
        if found:
            return found[0]
    lines = [line for line in lines if line]
    return lines[-1] if lines else "no reason given"


def inner_skips(output):
    """The reasons of the checks a passing Python test skipped (unittest's verbose lines), or its count."""
    found = re.findall(r"\.\.\. skipped '(.*)'$", output, re.M)
    if found:
        return found
    count = re.search(r"^OK \(.*skipped=(\d+)", output, re.M)
    return ["%s checks (ctest -V shows which)" % count.group(1)] if count else []


def known(why):
    for name, pattern in KNOWN:
        if re.search(pattern, why):
            return name
    return None


def main():
    args = [a for a in sys.argv[1:] if a != "--strict"]
    strict = "--strict" in sys.argv[1:]
    build = os.path.abspath(args[0] if args else ".")
    results = os.path.join(build, "Testing", "results.xml")
    if not os.path.exists(results):
        print("skipped-tests: no results in %s: run ./test.sh first" % results, file=sys.stderr)
        return 2
    patterns = skip_patterns(build)
    skipped, inner = [], []
    for case in ET.parse(results).getroot().iter("testcase"):
        name = case.get("name")
        output = case.findtext("system-out") or ""
        if case.get("status") == "notrun" or case.find("skipped") is not None:
            skipped.append((name, reason(output, patterns.get(name, []))))
        elif case.get("status") == "run" and case.find("failure") is None:
            inner += [(name, why) for why in inner_skips(output)]
    unexpected = 0
    for title, rows in (("Skipped tests", skipped), ("Checks skipped inside passing tests", inner)):
        if not rows:
            continue
        print("%s, with the reason:" % title)
        for name, why in rows:
            kind = known(why)
            unexpected += kind is None
            print("  %s: %s%s" % (name, why, " (%s)" % kind if kind else ""))
    if strict and unexpected:
        print("skipped-tests: %d skipped for a reason that is not a known one" % unexpected, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
