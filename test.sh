#!/bin/sh
# Builds everything and runs every test, installing the Debian packages they need when one is missing.
# BUILD_DIR (default: build beside this script) and CMAKE_FLAGS choose the build; arguments go to
# ctest, e.g. ./test.sh -L fast for the unit and golden tests alone.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=${BUILD_DIR:-$here/build}

"$here/tools/deps.sh" test
# A directory that play.sh made for the game alone gets its tests and benchmarks back.
CMAKE_FLAGS="-DQUENDRAX_TESTS=ON -DQUENDRAX_BENCH=ON ${CMAKE_FLAGS:-}" "$here/tools/build.sh" "$build_dir"
jobs=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
cd "$build_dir"
exec ctest --output-on-failure --parallel "$jobs" "$@"
