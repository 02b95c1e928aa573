#!/bin/sh
# Runs a whole hall of fame on this machine: builds the server (quendrax-hall) in the play build, the
# page when it is not built yet, and starts the server with the page at / and its games in
# hall.sqlite in the directory this is run from, on http://127.0.0.1:8080/ unless --listen says
# otherwise. Installs the Debian packages they need when one is missing. BUILD_DIR (default: build
# beside this script's folder) and WEB_BUILD_DIR (default: build-web) choose the builds; arguments go
# to the server.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$source_dir/build}
web_dir=${WEB_BUILD_DIR:-$source_dir/build-web}

"$source_dir/tools/deps.sh" hall
QUENDRAX_NEW_DIR_FLAGS="-DQUENDRAX_TESTS=OFF -DQUENDRAX_BENCH=OFF" \
    "$source_dir/tools/build.sh" "$build_dir" quendrax-hall
[ -f "$web_dir/page/index.html" ] || "$source_dir/tools/build-web.sh" "$web_dir"
exec "$build_dir/src/hall/quendrax-hall" --page "$web_dir/page" --database hall.sqlite "$@"
