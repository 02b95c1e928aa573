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
# The trial runs from a copy of this script and its parts in tools/trial/ (so that editing them
# meanwhile is harmless), in a mount namespace of its own, so that none of the root's mounts is seen
# outside it or outlives it.
if [ -z "${QUENDRAX_TRIAL_SOURCE:-}" ]; then
    copy=$(mktemp -d "${TMPDIR:-/tmp}/quendrax-trial.XXXXXX")
    cp "$0" "$copy/trial-fresh-debian.sh"
    cp -R "$(dirname "$0")/trial" "$copy/trial"
    QUENDRAX_TRIAL_SOURCE=$(cd "$(dirname "$0")/.." && pwd)
    export QUENDRAX_TRIAL_SOURCE
    exec unshare --mount --propagation private "$BASH" "$copy/trial-fresh-debian.sh" "$@"
fi
# The copy reads its parts whole, then is removed (bash goes on reading the open script). Only a
# copy is removed, never the project's own files.
here=$(dirname "$0")
# shellcheck source=trial/mirror.sh
source "$here/trial/mirror.sh"
# shellcheck source=trial/run.sh
source "$here/trial/run.sh"
# shellcheck source=trial/pane.sh
source "$here/trial/pane.sh"
# shellcheck source=trial/steps.sh
source "$here/trial/steps.sh"
case $here in
"${TMPDIR:-/tmp}"/quendrax-trial.*) rm -rf "$here" ;;
esac

source_dir=$QUENDRAX_TRIAL_SOURCE
suite=${SUITE:-bookworm}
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

# JOBS, once checked, goes before every command run in the root (as_root, as_player).
jobs=""
if [ -n "${JOBS:-}" ]; then
    [[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "trial: JOBS must be a number" >&2; exit 1; }
    jobs="export JOBS=$JOBS; "
fi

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
