#!/bin/sh
# Serves the web page on this machine only, for a browser on it:  tools/serve-web.sh [DIR] [PORT]
# DIR is the page's folder (default: build-web/page, as tools/build-web.sh leaves it), PORT 8000.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
page=${1:-$source_dir/build-web/page}
port=${2:-8000}
if [ ! -f "$page/index.html" ]; then
    echo "tools/serve-web.sh: no page in $page; build it first with tools/build-web.sh" >&2
    exit 1
fi
echo "Open http://127.0.0.1:$port/ in a browser; Ctrl-C stops the server."
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page"
