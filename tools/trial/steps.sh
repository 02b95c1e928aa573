# shellcheck shell=bash disable=SC2154 # the trial's settings and state are set by the script
# The trial's steps, each a function that step runs: from the host's tools and the fresh root to
# the game played, tested, installed, packaged and removed, as root and as a user.
# Sourced by tools/trial-fresh-debian.sh, from its copy.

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
