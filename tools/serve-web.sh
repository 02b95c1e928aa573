#!/bin/sh
# Serves the web page on this machine only, for a browser on it:  tools/serve-web.sh [DIR] [PORT]
# DIR is the page's folder (default: build-web/page, as tools/build-web.sh leaves it), PORT 8000. Any
# static web server does as well; this one is Python's, with the page's types and no cache kept unasked.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
page=${1:-$source_dir/build-web/page}
port=${2:-8000}
if [ ! -f "$page/index.html" ]; then
    echo "tools/serve-web.sh: no page in $page; build it first with tools/build-web.sh" >&2
    exit 1
fi
case $port in
    '' | *[!0-9]*) echo "tools/serve-web.sh: the port must be a number, not '$port'" >&2; exit 2 ;;
esac
exec python3 - "$page" "$port" <<'PY'
import functools, http.server, sys

folder, port = sys.argv[1], int(sys.argv[2])


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".webmanifest": "application/manifest+json", ".js": "text/javascript",
                             ".wasm": "application/wasm"})

    def end_headers(self):
        # The browser asks again each time (and gets "not modified" while nothing changed).
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
except OSError as e:
    sys.exit("tools/serve-web.sh: cannot serve on port %d (%s); name another: tools/serve-web.sh %s PORT"
             % (port, e.strerror or e, folder))
print("Open http://127.0.0.1:%d/ in a browser; Ctrl-C stops the server." % port, flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
