#!/bin/sh
# Configures a build directory and builds it on every core:  tools/build.sh DIR [TARGET]
# CMAKE_FLAGS adds CMake options (a new directory also gets QUENDRAX_NEW_DIR_FLAGS). Ninja is used for
# a new directory when it is installed, and make otherwise, both with one job per core.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
target=${2:-}

generator=""
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
    # shellcheck disable=SC2086 # the flags are words
    cmake -S "$source_dir" -B "$build_dir" $generator ${QUENDRAX_NEW_DIR_FLAGS:-} ${CMAKE_FLAGS:-}
elif [ -n "${CMAKE_FLAGS:-}" ]; then
    # shellcheck disable=SC2086
    cmake -S "$source_dir" -B "$build_dir" $CMAKE_FLAGS
fi

jobs=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
if [ -n "$target" ]; then
    cmake --build "$build_dir" --parallel "$jobs" --target "$target"
else
    cmake --build "$build_dir" --parallel "$jobs"
fi
