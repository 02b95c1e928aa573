#!/bin/sh
# Installs the Debian packages that building, testing or measuring the game needs, when one is missing.
#
#   tools/deps.sh build   compiler, CMake, make and the curses headers: enough to build and play
#   tools/deps.sh web     the above, and Emscripten, which builds the web page
#   tools/deps.sh test    the above, and every tool the test suite uses, packaging and browser included
#   tools/deps.sh bench   the above, and what the README's performance commands use
#
# Runs apt-get as root, or through sudo for a user; without either it says what to install and fails.
# apt-get's own output goes to a log file and is shown only when it fails.
set -eu

# The one list of packages, by what needs them.
BUILD_PACKAGES="cmake make g++ libncurses-dev"
# Unit tests and benchmarks (built with the tests), the tmux tests (tmux, python3; locales for
# localedef's sources), the manual page (man-db brings groff), the Debian package (dpkg-dev for
# dpkg-shlibdeps, file for CPack's look at the binary, lintian for the package check), and the
# layout check (clang-format).
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev python3 tmux locales man-db file dpkg-dev lintian clang-format"
# The web page: Emscripten (it brings Node.js), and the browser test's headless Chromium, its driver
# and the Python library that drives it.
WEB_PACKAGES="emscripten"
WEB_TEST_PACKAGES="chromium chromium-driver python3-selenium firefox-esr python3-websocket"
# The play measurement traces the game's system calls and frame waits.
BENCH_PACKAGES="strace linux-perf"

me="tools/deps.sh"
case "${1:-test}" in
    build) wanted="$BUILD_PACKAGES" ;;
    web) wanted="$BUILD_PACKAGES $WEB_PACKAGES" ;;
    test) wanted="$BUILD_PACKAGES $TEST_PACKAGES $WEB_PACKAGES $WEB_TEST_PACKAGES" ;;
    bench) wanted="$BUILD_PACKAGES $TEST_PACKAGES $WEB_PACKAGES $WEB_TEST_PACKAGES $BENCH_PACKAGES" ;;
    list) echo "$BUILD_PACKAGES $TEST_PACKAGES $WEB_PACKAGES $WEB_TEST_PACKAGES $BENCH_PACKAGES"; exit 0 ;;
    *) echo "usage: $me [build|web|test|bench|list]" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "$me: not a Debian system; make sure these (or your system's equivalents) are installed:" >&2
    echo "  $wanted" >&2
    exit 0
fi

missing=""
for package in $wanted; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing="$missing $package"
done
[ -n "$missing" ] || exit 0
missing=${missing# }

if [ "$(id -u)" = 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    cat >&2 <<EOF
$me: these Debian packages are missing: $missing
You are not root and sudo is not installed, so they cannot be installed from here. Either
  - as root, run:  apt-get install $missing
  - or run this command again as root,
  - or have sudo installed and allowed for your user (as root: apt-get install sudo;
    usermod -aG sudo $(id -un); then log in again).
EOF
    exit 1
fi

log=$(mktemp "${TMPDIR:-/tmp}/quendrax-deps.XXXXXX")
echo "$me: installing$([ -n "$as_root" ] && echo " with sudo"): $missing"
# No questions and no front-end noise: the packages' defaults are right for a build machine.
# shellcheck disable=SC2086 # the package names are words
if ! $as_root env DEBIAN_FRONTEND=noninteractive apt-get -q update >"$log" 2>&1 ||
    ! $as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y --no-install-recommends \
        -o Dpkg::Use-Pty=0 install $missing >>"$log" 2>&1; then
    tail -n 25 "$log" >&2
    echo "$me: apt-get failed; its whole output is in $log" >&2
    exit 1
fi
echo "$me: installed (apt-get's output is in $log)"
