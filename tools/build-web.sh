#!/bin/sh
# Builds the web page with Emscripten, installing the Debian packages it needs when one is missing:
#   tools/build-web.sh [DIR]     (default DIR: build-web beside this script's folder)
# The page is then DIR/page: index.html, index.js and index.wasm, to be served as static files
# (tools/serve-web.sh). DIR also holds quendrax-sim.js, the headless driver for Node.js.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-web}

"$source_dir/tools/deps.sh" web
# Emscripten's JavaScript tools find Debian's acorn module there when Node.js is not Debian's.
if [ -z "${NODE_PATH:-}" ] && [ -d /usr/share/nodejs ]; then
    NODE_PATH=/usr/share/nodejs
    export NODE_PATH
fi
generator=""
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
# shellcheck disable=SC2086 # the generator option is words
emcmake cmake -S "$source_dir" -B "$build_dir" $generator -DCMAKE_BUILD_TYPE=Release >/dev/null
jobs=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
cmake --build "$build_dir" --parallel "$jobs" --target quendrax-page
echo "The page is in $build_dir/page; tools/serve-web.sh serves it."
