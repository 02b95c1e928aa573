#!/bin/sh
# Installs the Debian packages that building, testing or measuring the game needs, when one is missing.
#
#   tools/deps.sh build     compiler, CMake, Ninja, make and the curses headers: enough to build and play
#   tools/deps.sh release   the above, and dpkg-dev, file and lintian: a release build and its package
#   tools/deps.sh web       the build set, and Emscripten, which builds the web page
#   tools/deps.sh windows   the build set, and MinGW-w64, Wine and zip: the Windows build and its tests
#   tools/deps.sh hall      the build set, and the libraries of the hall of fame's server
#   tools/deps.sh test      all of the above, and every tool the test suite uses, browsers included
#   tools/deps.sh bench     the test set, and what the performance commands use
#   tools/deps.sh list      prints every package of every set
#
# Runs apt-get as root, or through sudo for a user; without either it says what to install and fails.
# apt-get's own output goes to a log file, shown only when it fails; the screen shows its progress.
# Another package manager at work (unattended upgrades on a fresh machine) is waited for.
set -eu

# The one list of packages, by what needs them.
BUILD_PACKAGES="cmake ninja-build make g++ libncurses-dev"
# A release build's package: dpkg-dev for dpkg-shlibdeps, file for CPack's look at the binary,
# lintian for the package check.
RELEASE_PACKAGES="dpkg-dev file lintian"
# Unit tests and benchmarks (built with the tests), the tmux tests (tmux, python3; locales for
# localedef's sources), the manual page (man-db brings groff), the layout check (clang-format),
# and clang, which builds the plain POSIX test run.
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev python3 tmux locales man-db clang-format clang"
# The web page: Emscripten (it brings Node.js), and the browser tests: headless Chromium, its driver
# and the Python library that drives it; Firefox and the WebSocket library that talks to it.
WEB_PACKAGES="emscripten"
WEB_TEST_PACKAGES="chromium chromium-driver python3-selenium firefox-esr python3-websocket"
# The Windows programs: the MinGW-w64 cross-compiler, Wine to run them in the tests, zip and groff (the
# manual page as text) for the package, rsvg-convert and icotool for the game's icon.
WINDOWS_PACKAGES="g++-mingw-w64-x86-64 wine zip groff-base librsvg2-bin icoutils"
# The hall of fame's server: HTTP, JSON, SQLite, PostgreSQL's C++ library, OpenSSL's hash, found by
# pkg-config; its tests start a PostgreSQL cluster of their own, and check its package's systemd unit
# with systemd-analyze.
HALL_PACKAGES="libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev libssl-dev pkg-config"
HALL_TEST_PACKAGES="postgresql systemd"
# The play measurement traces the game's system calls and frame waits.
BENCH_PACKAGES="strace linux-perf"

# How long another package manager's lock is waited for, in seconds.
LOCK_WAIT=${QUENDRAX_LOCK_WAIT:-600}

me="tools/deps.sh"
group=${1:-test}
all_test="$BUILD_PACKAGES $RELEASE_PACKAGES $TEST_PACKAGES $WEB_PACKAGES $WEB_TEST_PACKAGES $WINDOWS_PACKAGES"
all_test="$all_test $HALL_PACKAGES $HALL_TEST_PACKAGES"
case "$group" in
    build) wanted="$BUILD_PACKAGES" ;;
    release) wanted="$BUILD_PACKAGES $RELEASE_PACKAGES" ;;
    web) wanted="$BUILD_PACKAGES $WEB_PACKAGES" ;;
    windows) wanted="$BUILD_PACKAGES $WINDOWS_PACKAGES" ;;
    hall) wanted="$BUILD_PACKAGES $HALL_PACKAGES" ;;
    test) wanted="$all_test" ;;
    bench) wanted="$all_test $BENCH_PACKAGES" ;;
    list) echo "$all_test $BENCH_PACKAGES"; exit 0 ;;
    *) echo "usage: $me [build|release|web|windows|hall|test|bench|list]" >&2; exit 2 ;;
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

# cannot_install WHY: says what to install as root, and fails. Only the install is suggested as root:
# a build or a game run as root in a user's clone would leave files there (the build, save.dat) that
# the user can no longer write.
cannot_install() {
    cat >&2 <<EOF
$me: these Debian packages are missing: $missing
$1, so they cannot be installed from here. Either
  - as root, install them:  apt-get install $missing
  - or have sudo installed and allowed for your user (as root: apt-get install sudo;
    usermod -aG sudo $(id -un); then log in again).
Then run your command again as yourself.
EOF
    exit 1
}

if [ "$(id -u)" = 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    cannot_install "You are not root and sudo is not installed"
fi

# Asked once, before the progress line, so that sudo's question stands on a line of its own.
[ -z "$as_root" ] || sudo -v || cannot_install "You are not root and sudo did not let you in"

log=$(mktemp "${TMPDIR:-/tmp}/quendrax-deps.XXXXXX")
if [ -t 1 ]; then on_terminal=1; else on_terminal=0; fi
waited=0

# show TEXT: the progress line; on a terminal one line rewritten in place, elsewhere a line each.
show() {
    if [ "$on_terminal" = 1 ]; then
        printf '\r  %-76.76s' "$1"
    else
        printf '  %s\n' "$1"
    fi
}

# progress: copies apt-get's output into the log and shows how far it is: the sources read while
# updating; the packages fetched, then unpacked and set up, out of those apt-get said it would
# install. (apt-get's status lines for programs, APT::Status-Fd, are not used: with them on the pipe,
# packages' scripts that write to it fail with an I/O error, ca-certificates' among them.) Its exit
# status is apt-get's, which comes last as "quendrax-status N".
progress() {
    result=1 shown="" total=0 sources=0 fetched=0 done_steps=0
    while IFS= read -r line; do
        text=""
        case $line in
            quendrax-status\ *) result=${line#quendrax-status } ;;
            *) printf '%s\n' "$line" >>"$log" ;;
        esac
        case $line in
            *" upgraded, "*" newly installed"*)
                upgraded=${line%% upgraded*}
                new=${line#*upgraded, }
                new=${new%% newly*}
                total=$((upgraded + new))
                ;;
            Get:* | Hit:* | Ign:*)
                if [ "$total" = 0 ]; then
                    sources=$((sources + 1))
                    text="reading the package lists: source $sources"
                else
                    fetched=$((fetched + 1))
                    text="downloading: package $fetched of $total"
                    [ "$on_terminal" = 1 ] || text="downloading: $(((fetched * 10 / total) * 10))%"
                fi
                ;;
            Unpacking\ * | Setting\ up\ *)
                [ "$total" = 0 ] || done_steps=$((done_steps + 1))
                [ "$total" = 0 ] || percent=$((done_steps * 50 / total))
                [ "$total" = 0 ] || text="installing: $percent% (${line%% ...})"
                [ "$on_terminal" = 1 ] || [ "$total" = 0 ] || text="installing: $((percent / 10 * 10))%"
                ;;
        esac
        if [ -n "$text" ] && [ "$text" != "$shown" ]; then
            show "$text"
            shown=$text
        fi
    done
    [ "$on_terminal" = 0 ] || [ -z "$shown" ] || printf '\r%-78s\r' ""
    return "$result"
}

# run_apt ARGUMENTS...: runs apt-get without questions, its progress shown; waits while another
# package manager holds a lock, saying so once, up to LOCK_WAIT seconds.
run_apt() {
    deadline=$(($(date +%s) + LOCK_WAIT))
    while :; do
        mark=$(wc -l <"$log")
        # shellcheck disable=SC2086 # as_root is a word or nothing
        if { $as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -o Dpkg::Use-Pty=0 "$@" \
            2>&1 </dev/null; echo "quendrax-status $?"; } | progress; then
            return 0
        fi
        tail -n "+$((mark + 1))" "$log" | grep -q "Could not get lock" || return 1
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        if [ "$waited" = 0 ]; then
            holder=$(tail -n "+$((mark + 1))" "$log" | sed -n 's/.*It is held by process \([0-9]*\) (\([^)]*\)).*/ (\2, process \1)/p' | head -n 1)
            echo "$me: another package manager$holder is at work; waiting for it, up to $((LOCK_WAIT / 60)) minutes"
            waited=1
        fi
        sleep 5
    done
}

echo "$me: installing$([ -n "$as_root" ] && echo " with sudo"): $missing"
# No questions and no front-end noise: the packages' defaults are right for a build machine.
# shellcheck disable=SC2086 # the package names are words
if ! run_apt update || ! run_apt -y --no-install-recommends install $missing; then
    [ "$on_terminal" = 0 ] || echo
    tail -n 25 "$log" >&2
    echo "$me: apt-get failed; its whole output is in $log" >&2
    exit 1
fi
echo "$me: installed (apt-get's output is in $log)"
