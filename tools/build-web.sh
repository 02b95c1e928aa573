#!/bin/sh
# Builds the web page and the headless driver for Node.js with Emscripten, installing the Debian
# packages they need when one is missing:
#   tools/build-web.sh [DIR]     (default DIR: build-web beside this script's folder)
# The page is then DIR/page (index.html, its script, style sheet and WebAssembly, its service worker
# sw.js, its icons and manifest, and the Content-Security-Policy it needs), to be served as static files
# (tools/serve-web.sh) or opened as a file; DIR also
# holds quendrax-sim.js, the headless driver, run as: node DIR/quendrax-sim.js --seed 1 --frames 100
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-web}

"$source_dir/tools/deps.sh" web
generator=""
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
# shellcheck disable=SC2086 # the generator option is words
emcmake cmake -S "$source_dir" -B "$build_dir" $generator -DCMAKE_BUILD_TYPE=Release >/dev/null
jobs=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
cmake --build "$build_dir" --parallel "$jobs" --target quendrax-page quendrax-sim
echo "The page is in $build_dir/page; tools/serve-web.sh serves it. The driver: node $build_dir/quendrax-sim.js"
