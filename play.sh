#!/bin/sh
# Builds the game and starts it, installing the Debian packages the build needs when one is missing.
# BUILD_DIR (default: build beside this script) and CMAKE_FLAGS choose the build; arguments go to
# the game. The high score is kept in save.dat in the directory this is run from.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=${BUILD_DIR:-$here/build}

"$here/tools/deps.sh" build
# A directory made for playing builds only the game; one made by test.sh keeps its tests.
QUENDRAX_NEW_DIR_FLAGS="-DQUENDRAX_TESTS=OFF -DQUENDRAX_BENCH=OFF" \
    "$here/tools/build.sh" "$build_dir" quendrax
exec "$build_dir/quendrax" "$@"
