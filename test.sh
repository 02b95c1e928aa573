#!/bin/sh
# Builds everything and runs every test, installing the Debian packages they need when one is missing.
# BUILD_DIR (default: build beside this script) and CMAKE_FLAGS choose the build; JOBS the number
# of jobs (default: one per core); arguments go to ctest, e.g. ./test.sh -L fast for the unit and
# golden tests alone. The tests that were skipped are listed at the end, each with its reason.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=${BUILD_DIR:-$here/build}
jobs=${JOBS:-$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}

"$here/tools/deps.sh" test
# Every part the installed tools can test is switched on, whatever the directory held before (one
# that play.sh made builds the game alone); CMAKE_FLAGS, last, can still switch a part off.
CMAKE_FLAGS="-DQUENDRAX_TESTS=ON -DQUENDRAX_BENCH=ON -DQUENDRAX_WEB=ON -DQUENDRAX_WINDOWS=ON ${CMAKE_FLAGS:-}" JOBS=$jobs \
    "$here/tools/build.sh" "$build_dir"
cd "$build_dir"
rm -f Testing/results.xml
# On a terminal, one line that counts the tests; the output of a failed one is shown whole.
progress=""
[ ! -t 1 ] || progress="--progress"
# The results, for the list of skips (ctest 3.21 and later write them).
results=""
! ctest --help 2>/dev/null | grep -q -e --output-junit || results="--output-junit Testing/results.xml"
status=0
# shellcheck disable=SC2086 # the options are words
ctest $progress --output-on-failure --parallel "$jobs" $results "$@" || status=$?
[ ! -f Testing/results.xml ] || python3 "$here/tools/skipped-tests.py" . || true
exit "$status"
