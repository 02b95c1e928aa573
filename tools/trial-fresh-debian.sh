#!/usr/bin/env bash
# A new user's first hour, repeated on a fresh minimal Debian: debootstrap a minbase root, clone the
# project into it, and there run the README's commands in its order, as root and as a user (without
# and with sudo): ./play.sh first, then ./test.sh, which must skip no test but for a known reason
# (tools/skipped-tests.py --strict), cmake --install and its undoing, and the Debian package made,
# linted, installed, played from PATH and removed. Prints each step with the time it took; exits non-zero at the first
# failure, with the end of that step's log.
#
#   sudo tools/trial-fresh-debian.sh [ROOT]
#
# ROOT (default: a new directory under /var/tmp) must not exist yet. SUITE (bookworm) and MIRROR
# (the Debian mirror this machine's own apt sources name for its release) choose the system;
# KEEP_ROOT=1 leaves it in place afterwards; JOBS
# (a number) caps the jobs of the builds and tests in the root, on a machine shared with others.
# Needs root, network access to the mirror, and debootstrap, git and tmux here (installed when
# missing). Takes some minutes; it is not part of CI.
set -euo pipefail

if [ "$(id -u)" != 0 ]; then
    echo "trial: debootstrap and chroot need root: run it as root or with sudo" >&2
    exit 1
fi
# The trial runs from a copy of this script (so that editing it meanwhile is harmless), in a mount
# namespace of its own, so that none of the root's mounts is seen outside it or outlives it.
if [ -z "${QUENDRAX_TRIAL_SOURCE:-}" ]; then
    copy=$(mktemp "${TMPDIR:-/tmp}/quendrax-trial.XXXXXX")
    cp "$0" "$copy"
    QUENDRAX_TRIAL_SOURCE=$(cd "$(dirname "$0")/.." && pwd)
    export QUENDRAX_TRIAL_SOURCE
    exec unshare --mount --propagation private "$BASH" "$copy" "$@"
fi
rm -f "$0"

source_dir=$QUENDRAX_TRIAL_SOURCE
suite=${SUITE:-bookworm}
# The mirror of the machine's own release, as its apt sources name it: the first source of packages
# (deb, not deb-src) for a release itself (a suite with no -updates or -security, and no path), in
# /etc/apt/sources.list and sources.list.d/*.list (one line a source) or sources.list.d/*.sources
# (deb822 stanzas, a field's name in any case, a stanza with Enabled: no left out). Prints nothing
# when there is none.
machine_mirror() {
    local file found
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -r "$file" ] || continue
        case $file in
        *.list)
            found=$(awk '$1 == "deb" {
                             i = 2
                             if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                             if (i + 1 <= NF && $(i + 1) !~ /[-\/]/) { print $i; exit }
                         }' "$file") ;;
        *)
            found=$(awk 'function stanza_end(   n, k, each) {
                             if (!found && enabled != "no" && (" " types " ") ~ / deb / && uri != "") {
                                 n = split(suites, each, " ")
                                 for (k = 1; k <= n; k++) if (each[k] !~ /[-\/]/) found = uri
                             }
                             types = ""; suites = ""; uri = ""; enabled = ""
                         }
                         /^[ \t]*#/ { next }
                         /^[ \t]*$/ { stanza_end(); next }
                         {
                             name = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                             if (name == "types:") types = value
                             else if (name == "suites:") suites = value
                             else if (name == "uris:") { split(value, uris, " "); uri = uris[1] }
                             else if (name == "enabled:") enabled = tolower(value)
                         }
                         END { stanza_end(); if (found) print found }' "$file") ;;
        esac
        if [ -n "$found" ]; then
            echo "$found"
            return
        fi
    done
}
mirror=${MIRROR:-$(machine_mirror)}
if [ -z "$mirror" ]; then
    echo "trial: no Debian mirror in this machine's apt sources (/etc/apt/sources.list{,.d/}); give one in MIRROR" >&2
    exit 1
fi
root=$(realpath -m "${1:-/var/tmp/quendrax-trial-$(date +%Y%m%d-%H%M%S)}")
socket=""
started=$(date +%s)
step_number=0
log=""

if [ -e "$root" ]; then
    echo "trial: $root already exists; give a new directory" >&2
    exit 1
fi
logs=$(mktemp -d "${TMPDIR:-/tmp}/quendrax-trial-logs.XXXXXX")

cleanup() {
    set +e
    local server point
    for server in "/tmp/tmux-$(id -u)/quendrax-trial-$$-"*; do
        [ -S "$server" ] && tmux -S "$server" kill-server 2>/dev/null
    done
    rm -f "/tmp/tmux-$(id -u)/quendrax-trial-$$-"*
    for point in dev/shm dev/pts dev sys/kernel/tracing sys proc; do
        if mountpoint -q "$root/$point" 2>/dev/null; then
            umount "$root/$point" 2>/dev/null || umount -l "$root/$point" || true
        fi
    done
    if [ "${KEEP_ROOT:-0}" = 1 ]; then
        echo "trial: the root is kept in $root"
    elif [ -d "$root" ] && ! findmnt -rn -o TARGET | grep -q "^$root/"; then
        rm -rf --one-file-system "$root"
    fi
    echo "trial: logs are in $logs"
}
trap cleanup EXIT

clock() {
    local seconds=$(($(date +%s) - started))
    printf '%02d:%02d' $((seconds / 60)) $((seconds % 60))
}

# seconds_since NANOSECONDS: the time since then, to a tenth of a second.
seconds_since() {
    local tenths=$((($(date +%s%N) - $1) / 100000000))
    printf '%d.%d' $((tenths / 10)) $((tenths % 10))
}

# step NAME COMMAND...: runs COMMAND (stopping at its first failing command) with its output in a
# log of its own, and reports.
step() {
    local name=$1
    shift
    step_number=$((step_number + 1))
    log=$(printf '%s/%02d.log' "$logs" "$step_number")
    printf '[%s] %2d. %s\n' "$(clock)" "$step_number" "$name"
    local begun status
    begun=$(date +%s%N)
    set +e
    (set -e; "$@") >"$log" 2>&1
    status=$?
    set -e
    if [ "$status" = 0 ]; then
        printf '         ok, %s s\n' "$(seconds_since "$begun")"
    else
        printf '         FAILED after %s s; the end of %s:\n' "$(seconds_since "$begun")" "$log"
        tail -n 40 "$log" | sed 's/^/         | /'
        exit 1
    fi
}

# show PATTERN: prints the lines of the last step's log that match, indented, as evidence.
show() { grep -E "$1" "$log" | sed 's/^/         > /' || true; }

# The way a person logs in with nothing set: root's or a user's login shell, no locale, a terminal.
jobs=""
if [ -n "${JOBS:-}" ]; then
    [[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "trial: JOBS must be a number" >&2; exit 1; }
    jobs="export JOBS=$JOBS; "
fi
as_root() { chroot "$root" /usr/bin/env -i TERM=xterm-256color HOME=/root /bin/bash -lc "cd; $jobs$1"; }
as_player() { chroot "$root" /usr/bin/env -i TERM=xterm-256color /usr/sbin/runuser -l player -c "$jobs$1"; }
as_root_line() { echo "chroot $root /usr/bin/env -i TERM=xterm-256color HOME=/root /bin/bash -lc 'cd; $1'"; }
as_player_line() { echo "chroot $root /usr/bin/env -i TERM=xterm-256color /usr/sbin/runuser -l player -c '$1'"; }

host_tools() {
    local missing=""
    for tool in debootstrap git tmux; do
        command -v "$tool" >/dev/null || missing="$missing $tool"
    done
    if [ -n "$missing" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get -q update
        # shellcheck disable=SC2086 # the names are words
        DEBIAN_FRONTEND=noninteractive apt-get -q -y install $missing
    fi
}

make_root() { debootstrap --variant=minbase "$suite" "$root" "$mirror"; }

mount_all() {
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    # POSIX semaphores (Python's multiprocessing) need a shared-memory directory anyone may write.
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
    # The kernel's tracepoints, for perf trace, where a booted system has them.
    mount -t tracefs tracefs "$root/sys/kernel/tracing" || echo "no tracefs: perf trace will not work"
}

clone() {
    local commit
    commit=$(git -C "$source_dir" rev-parse HEAD)
    echo "commit $commit"
    git clone -q --no-local "$source_dir" "$root/root/quendrax"
    git -C "$root/root/quendrax" checkout -q -B trial "$commit"
    # A booted system knows its own name (sudo looks it up).
    printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(hostname)" >"$root/etc/hosts"
    chroot "$root" useradd -m -s /bin/bash player
    git clone -q --no-local "$source_dir" "$root/home/player/quendrax"
    git -C "$root/home/player/quendrax" checkout -q -B trial "$commit"
    chroot "$root" chown -R player:player /home/player/quendrax
    git -C "$source_dir" status --porcelain | grep -q . && echo "(uncommitted changes are not in the clone)"
    true
}

# The user without sudo is told to install as root, and never to run the command itself as root,
# which would leave root's files in the clone.
refused_without_sudo() {
    local status=0
    as_player "cd quendrax && ./play.sh" || status=$?
    [ "$status" = 1 ] || { echo "expected exit status 1, got $status"; return 1; }
    if grep -q "again as root" "$log"; then
        echo "suggests running the command as root"
        return 1
    fi
    [ ! -e "$root/home/player/quendrax/build" ] || { echo "a build directory was made"; return 1; }
}

# pane COMMAND-LINE: starts a host tmux pane of 80 x 25 running the command line, its exit status
# kept in $logs/pane.status.
pane() {
    rm -f "$logs/pane.status"
    # A tmux server of each step's own: one just told to end may still hold its socket.
    socket="quendrax-trial-$$-$step_number"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s trial \
        "$1; echo \$? > $logs/pane.status; sleep 600"
    tmux -L "$socket" set-option -g status off
}
screen() { tmux -L "$socket" capture-pane -p -t trial; }
keys() { tmux -L "$socket" send-keys -t trial "$@"; }
# Play is on when the goal line, a block in the last column, stands on most rows.
in_play() { [ "$(screen | grep -c '█$')" -ge 12 ]; }

# wait_for SECONDS DESCRIPTION TEST...: polls until TEST holds.
wait_for() {
    local deadline=$(($(date +%s) + $1)) what=$2
    shift 2
    until "$@"; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "timed out waiting for $what; the screen:"
            screen
            return 1
        fi
        sleep 0.2
    done
}
shows() { screen | grep -q "$1"; }
ended() { [ -s "$logs/pane.status" ]; }

# play_a_game COMMAND-LINE SECONDS: the title, a key, play, Esc, game over, a key, exit status 0.
play_a_game() {
    pane "$1"
    wait_for "$2" "the title screen" shows HIGHSCORE
    screen | sed -n '1p;11,15p'
    keys Space
    local deadline=$(($(date +%s) + 10))
    until in_play; do
        shows "LEVEL 1" && keys Space
        [ "$(date +%s)" -lt "$deadline" ] || { echo "no play; the screen:"; screen; return 1; }
        sleep 0.2
    done
    echo "level 1 in play"
    keys Escape
    wait_for 10 "the game-over screen" shows "GAME OVER"
    screen | grep -E "GAME OVER|SCORE"
    keys Space
    wait_for 10 "the game to end" ended
    echo "exit status $(cat "$logs/pane.status")"
    tmux -L "$socket" kill-server
    [ "$(cat "$logs/pane.status")" = 0 ]
}

root_plays() { play_a_game "$(as_root_line "cd quendrax && ./play.sh")" 600; }

root_tests() {
    as_root "cd quendrax && ./test.sh"
    if grep -r "debconf: unable to initialize frontend\|Term/ReadLine" "$root"/tmp/quendrax-deps.* 2>/dev/null; then
        echo "debconf asked for a front end"
        return 1
    fi
}

# No test of the last ./test.sh in DIR (under the home of the given runner) skipped but for a known
# reason: one that follows from who runs it or the build type, never from a missing tool.
# nothing_skipped RUNNER DIR
nothing_skipped() {
    "$1" "cd $2 && python3 tools/skipped-tests.py build --strict"
    "$1" "cd $2/build && ctest -N" | tail -n 1
}
root_skips_nothing() { nothing_skipped as_root quendrax; }
player_skips_nothing() { nothing_skipped as_player quendrax; }

# The README's install, as root.
release_build() {
    as_root "cd quendrax && tools/deps.sh release && \
        cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUENDRAX_TESTS=OFF -DQUENDRAX_BENCH=OFF && \
        cmake --build build-release --parallel \"\$(nproc)\""
}

# The performance commands of doc/performance.md, each benchmark run briefly.
performance() {
    as_root "cd quendrax && tools/deps.sh bench && \
        cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release && \
        cmake --build build-bench --parallel \"\$(nproc)\" && \
        taskset -c 1 ./build-bench/bench/quendrax_bench --benchmark_min_time=0.01 && \
        taskset -c 0,1 ./build-bench/bench/quendrax_bench_terminal --benchmark_min_time=0.01 && \
        python3 bench/measure_play.py build-bench/quendrax --starts 2 --seconds 2"
}

install_and_uninstall() {
    as_root "cd quendrax && cmake --install build-release --strip && test -x /usr/local/games/quendrax"
    as_root "cd quendrax && cmake --build build-release --target uninstall"
    ! as_root "test -e /usr/local/games/quendrax || test -e /usr/local/share/man/man6/quendrax.6.gz"
}

package() {
    as_root "cd quendrax/build-release && cpack -G DEB && dpkg-deb -f quendrax_*.deb Package Version Depends"
}

lint() {
    local out
    out=$(as_root "cd quendrax/build-release && lintian -E --pedantic -I quendrax_*.deb" 2>/dev/null)
    echo "lintian $(as_root "lintian --version" | sed 's/^Lintian v//'): ${out:-no tags}"
    [ -z "$out" ]
}

install_package() {
    as_root "cd quendrax/build-release && DEBIAN_FRONTEND=noninteractive apt-get install -y ./quendrax_*.deb"
    as_root "dpkg -s quendrax | grep -E '^(Status|Depends):'"
}

player_plays_from_path() {
    as_player "command -v quendrax"
    play_a_game "$(as_player_line "quendrax")" 15
    echo "save.dat: $(od -An -t d4 "$root/home/player/save.dat")"
}

root_plays_installed() {
    # Root's PATH has no /usr/games: the README gives the full path.
    if as_root "command -v quendrax"; then
        echo "root's PATH unexpectedly finds the game"
    fi
    play_a_game "$(as_root_line "/usr/games/quendrax")" 15
}

manual_page() {
    as_player "MANWIDTH=80 man -P cat quendrax 2>&1 | head -n 8"
    as_player "man -P cat quendrax 2>/dev/null | grep -q 'QUENDRAX(6)'"
}

remove_package() {
    as_root "DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quendrax"
    ! as_root "test -e /usr/games/quendrax || test -e /usr/share/doc/quendrax"
}

player_tests_with_sudo() {
    as_root "DEBIAN_FRONTEND=noninteractive apt-get install -y -q sudo && \
        echo 'player ALL=(ALL) NOPASSWD: ALL' > /etc/sudoers.d/player && chmod 0440 /etc/sudoers.d/player && \
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -q tmux"
    as_player "cd quendrax && ./test.sh"
}

# The README's install and package, as the user with sudo.
player_installs_with_sudo() {
    as_player "cd quendrax && tools/deps.sh release && \
        cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUENDRAX_TESTS=OFF -DQUENDRAX_BENCH=OFF && \
        cmake --build build-release --parallel \"\$(nproc)\" && \
        sudo cmake --install build-release --strip && command -v quendrax && \
        sudo cmake --build build-release --target uninstall && ! command -v quendrax"
    as_player "cd quendrax/build-release && cpack -G DEB && \
        sudo DEBIAN_FRONTEND=noninteractive apt-get install -y ./quendrax_*.deb && command -v quendrax && \
        sudo DEBIAN_FRONTEND=noninteractive apt-get remove -y quendrax && ! command -v quendrax"
}

echo "Trial on a fresh $suite (minbase) from $mirror in $root"
step "host tools: debootstrap, git, tmux" host_tools
step "debootstrap --variant=minbase $suite" make_root
step "mount /proc, /sys, /dev, /dev/pts and /dev/shm in the root" mount_all
step "clone the project for root and for the user 'player'" clone
show "^commit|uncommitted"
step "user without sudo: ./play.sh says what to install as root, and fails" refused_without_sudo
show "missing|as root|sudo"
step "root: ./play.sh installs, builds and starts the game; play, Esc, a key" root_plays
show "HIGHSCORE|QUENDRAX|in play|GAME OVER|exit status"
step "root: ./test.sh installs the test tools, builds everything, runs every test" root_tests
show "tools/deps.sh|tests passed|Total Test time"
step "no test skipped but for a known reason" root_skips_nothing
show "^  |Total Tests"
step "root: the performance commands of doc/performance.md (shortened runs)" performance
show "tools/deps.sh|^BM_|^first write|^frames per second|^peak"
step "root: the README's release build in build-release" release_build
step "root: cmake --install build-release --strip, then the uninstall target" install_and_uninstall
show "Removing"
step "root: cd build-release && cpack -G DEB" package
show "^(Package|Version|Depends):|generated"
step "lintian -E --pedantic -I on the package" lint
show "^lintian"
step "root: apt-get install ./quendrax_*.deb" install_package
show "^(Status|Depends):"
step "user: quendrax from PATH; play, Esc, a key; save.dat written" player_plays_from_path
show "^/usr/games|exit status|save.dat"
step "root: /usr/games/quendrax; play, Esc, a key" root_plays_installed
show "exit status|unexpectedly"
step "user: man quendrax" manual_page
show "QUENDRAX|quendrax -"
step "root: apt-get remove quendrax" remove_package
step "user with sudo: ./test.sh installs what is missing through sudo, runs every test" player_tests_with_sudo
show "tools/deps.sh|tests passed|Total Test time"
step "user with sudo: no test skipped but for a known reason" player_skips_nothing
show "^  |Total Tests"
step "user with sudo: the install and uninstall, the package installed and removed" player_installs_with_sudo
show "^/usr|Removing /|generated"
printf '[%s] the trial passed\n' "$(clock)"
