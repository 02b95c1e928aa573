#!/bin/sh
# Configures a build directory and builds it:  tools/build.sh DIR [TARGET]
# CMAKE_FLAGS adds CMake options (a new directory also gets QUENDRAX_NEW_DIR_FLAGS). Ninja is used for
# a new directory when it is installed (CMAKE_GENERATOR, if set, chooses), and make otherwise; JOBS
# jobs (default: one per core).
# Quiet: the output of CMake and of the compiler goes to DIR/configure.log and DIR/build.log, shown
# when a step fails; the screen shows the step and how far it is. VERBOSE=1 shows all of it instead.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
target=${2:-}
me="tools/build.sh"
jobs=${JOBS:-$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}
# The web page's own build, started by the main one, takes as many jobs (make hands it none).
CMAKE_BUILD_PARALLEL_LEVEL=$jobs
export CMAKE_BUILD_PARALLEL_LEVEL

# A directory that root built in a user's clone (sudo ./play.sh, say) cannot be built on by the user:
# said plainly here, not as a "Permission denied" deep in the build.
for path in "$build_dir" "$build_dir/CMakeCache.txt" "$build_dir/build.log"; do
    if [ -e "$path" ] && [ ! -w "$path" ]; then
        echo "$me: $path is not yours to write (was it built as root?); as root: chown -R $(id -un): $build_dir" >&2
        exit 1
    fi
done
if [ "$(id -u)" = 0 ] && [ "$(stat -c %u "$source_dir")" != 0 ]; then
    echo "$me: building as root in a clone that is not root's: $build_dir will be root's" >&2
fi

configure=""
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    generator=""
    # CMAKE_GENERATOR, CMake's own choice from the environment, stands.
    [ -n "${CMAKE_GENERATOR:-}" ] || ! command -v ninja >/dev/null 2>&1 || generator="-G Ninja"
    configure="$generator ${QUENDRAX_NEW_DIR_FLAGS:-} ${CMAKE_FLAGS:-}"
elif [ -n "${CMAKE_FLAGS:-}" ]; then
    configure="$CMAKE_FLAGS"
fi
set -- --parallel "$jobs"
[ -z "$target" ] || set -- "$@" --target "$target"

if [ "${VERBOSE:-0}" != 0 ]; then
    if [ -n "$configure" ] || [ ! -f "$build_dir/CMakeCache.txt" ]; then
        # shellcheck disable=SC2086 # the flags are words
        cmake -S "$source_dir" -B "$build_dir" $configure
    fi
    exec cmake --build "$build_dir" "$@"
fi

mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
if [ -t 1 ]; then on_terminal=1; else on_terminal=0; fi
started=$(date +%s)

# show TEXT: the progress line; on a terminal one line rewritten in place, elsewhere a line each.
show() {
    if [ "$on_terminal" = 1 ]; then
        printf '\r  %-76.76s' "$1"
    else
        printf '  %s\n' "$1"
    fi
}

# progress LOG WHAT: copies a command's output into LOG and shows WHAT with the build's count of
# steps (Ninja's [done/total] or make's [ percent%]) and the seconds so far; the web page's own
# build, which runs inside one step, is counted beside it. A tick every two seconds keeps the time
# going while nothing is printed. Its exit status is the command's, which comes last as
# "quendrax-status N".
progress() {
    log=$1 what=$2 result=1 finished="" total="" percent="" web="" shown="" bucket=none
    : >"$log"
    while IFS= read -r line; do
        case $line in
            quendrax-status\ *) result=${line#quendrax-status } ;;
            quendrax-tick) ;;
            *)
                printf '%s\n' "$line" >>"$log"
                case $line in
                    \[[0-9]*/[0-9]*\]\ *)
                        step=${line#\[}
                        step=${step%%\]*}
                        if [ -z "$total" ] || [ "${step#*/}" = "$total" ]; then
                            finished=${step%/*} total=${step#*/}
                        else
                            web=", the web page ${step%/*} of ${step#*/}"
                        fi
                        ;;
                    \[*[0-9]%\]\ *)
                        # make's own count, which the web page's make shares: the furthest one holds.
                        now=${line#\[}
                        now=${now%%%*}
                        now=${now##* }
                        [ "$now" -le "${percent:-0}" ] || percent=$now
                        ;;
                esac
                ;;
        esac
        [ -z "$total" ] || percent=$((finished * 100 / total))
        if [ "$on_terminal" = 1 ]; then
            count=""
            [ -z "$total" ] || count=": step $finished of $total"
            [ -n "$total" ] || [ -z "$percent" ] || count=": $percent%"
            text="$what$count$web, $(($(date +%s) - started)) s"
            now=$text
        else
            # Away from a terminal, a line when the step begins and one for every tenth of the way.
            now=${percent:+$((percent / 10 * 10))}
            text="$what${now:+: $now%}"
        fi
        if [ "$now" != "$bucket" ]; then
            show "$text"
            bucket=$now shown=1
        fi
    done
    [ "$on_terminal" = 0 ] || [ -z "$shown" ] || printf '\r%-78s\r' ""
    return "$result"
}

# run LOG WHAT COMMAND...: runs the command quietly, its progress shown; on failure shows the part
# of its log that says why.
run() {
    run_log=$1 run_what=$2
    shift 2
    if {
        # The sleep writes nowhere, so that the end of the ticker ends the pipe at once.
        (while sleep 2 >/dev/null 2>&1; do echo quendrax-tick; done) &
        ticker=$!
        status=0
        "$@" 2>&1 </dev/null || status=$?
        kill "$ticker" 2>/dev/null || true
        echo "quendrax-status $status"
    } | progress "$run_log" "$run_what"; then
        return 0
    fi
    echo "$me: $run_what failed in $build_dir; the whole output is in $run_log:" >&2
    # Ninja marks the failed step, CMake its errors; otherwise the end of the log says the most.
    first=$(grep -n -m 1 -e '^FAILED: ' -e '^CMake Error' -e ' Error [0-9]*$' "$run_log" | cut -d: -f1)
    if [ -n "$first" ]; then
        sed -n "${first},$((first + 60))p" "$run_log" >&2
    else
        tail -n 40 "$run_log" >&2
    fi
    exit 1
}

case $target in
    "") what="building" ;;
    quendrax) what="building the game" ;;
    *) what="building $target" ;;
esac
if [ -n "$configure" ]; then
    # shellcheck disable=SC2086 # the flags are words
    run "$build_dir/configure.log" "configuring $build_dir" cmake -S "$source_dir" -B "$build_dir" $configure
fi
run "$build_dir/build.log" "$what" cmake --build "$build_dir" "$@"
# The compiler's warnings are for developers, who build with QUENDRAX_WERROR=ON; a count says where.
warnings=$(grep -v -e '^g\{0,1\}make' "$build_dir/build.log" | grep -c -e ': warning: ' || true)
if [ "$warnings" != 0 ]; then
    echo "$me: $warnings compiler warnings in $build_dir/build.log"
fi
