# shellcheck shell=bash disable=SC2154 # the trial's settings and state are set by the script
# How the trial runs things: a step with its time and log, and a command in the root as root or as
# the user, or the line that runs one.
# Sourced by tools/trial-fresh-debian.sh, from its copy.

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

# The way a person logs in with nothing set: root's or a user's login shell, no locale, a terminal;
# $jobs caps the jobs of the builds and tests.
as_root() { chroot "$root" /usr/bin/env -i TERM=xterm-256color HOME=/root /bin/bash -lc "cd; $jobs$1"; }
as_player() { chroot "$root" /usr/bin/env -i TERM=xterm-256color /usr/sbin/runuser -l player -c "$jobs$1"; }
as_root_line() { echo "chroot $root /usr/bin/env -i TERM=xterm-256color HOME=/root /bin/bash -lc 'cd; $1'"; }
as_player_line() { echo "chroot $root /usr/bin/env -i TERM=xterm-256color /usr/sbin/runuser -l player -c '$1'"; }
