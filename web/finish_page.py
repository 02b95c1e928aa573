#!/usr/bin/env python3
"""Finishes the page Emscripten has linked: index.html, with no inline script or style (a host's
Content-Security-Policy may allow none), its script and its style sheet as files beside it, its icons,
its web app manifest and its service worker, every file but index.html and sw.js named by the page's
version (a hash of what it holds), so that a new version is never taken for an old one a browser or a
cache still keeps; and the policy the page needs, for hosts:

    finish_page.py PARTS_DIR WEB_SOURCE_DIR PAGE_DIR

PARTS_DIR holds index.html, index.js and index.wasm as linked. The WebAssembly is deflated (under half
its size) into a file of its own, which the page fetches over http or https; a page opened from a file
can fetch nothing, and loads the same bytes in base64 from a script file instead. The script's start
(web/quendrax_start_pre.js) inflates them with the browser's DecompressionStream and compiles them: the
one allowance a strict policy must give the page is 'wasm-unsafe-eval'. The @QUENDRAX_...@ names of the files the page links to are filled in, and PAGE_DIR
is left holding this version's files alone. index.html and sw.js keep their names: the first is what a
player opens, the second must stay where it was registered."""
import base64
import hashlib
import json
import os
import re
import struct
import sys
import zlib

# The Content-Security-Policy the page plays under, for the host to send with it: its own files only,
# and the WebAssembly compiled from the bytes its script holds.
POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"
POLICY_FILE = "content-security-policy.txt"

BLUE = (0x00, 0x00, 0xAA)
BLACK = (0, 0, 0)


def face_png(size):
    """The player's face of the game, a blue disc with black eyes and smile, as the SVG icon draws it
    on its 64 x 64 grid, in a PNG of size x size pixels."""
    rows = []
    scale = 64.0 / size
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            x, y = (px + 0.5) * scale, (py + 0.5) * scale
            colour = BLACK
            if (x - 32) ** 2 + (y - 32) ** 2 <= 28 ** 2:
                colour = BLUE
                eye = 20 <= y < 28 and (18 <= x < 26 or 38 <= x < 46)
                radius = ((x - 32) ** 2 + (y - 37) ** 2) ** 0.5
                smile = y >= 37 and 12 <= radius <= 18
                if eye or smile:
                    colour = BLACK
            row += bytes(colour)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


SERVICE_WORKER = """// The page's service worker: keeps this version of the page's files, so that the page plays offline
// once it has been visited. The page itself is asked of the network first (revalidated, never taken
// from the browser's cache unasked), so a new version is seen as soon as it is put up; its other
// files carry the version in their names and are kept as they are.
var VERSION = %(version)s;
var FILES = %(files)s;
var CACHE = 'quendrax ' + self.registration.scope + ' ' + VERSION;
var PAGE = 'index.html';  // the key the page is kept under, whatever address it was visited at

// The page that registered this worker has just loaded its files: they are taken from the browser's
// cache, with no second download. Its own address is the one it was visited at (the scope's folder,
// or index.html in it); the copy in the browser's cache is kept if it is this version's.
function keepPage(cache) {
  var scope = self.registration.scope;
  return self.clients.matchAll({type: 'window', includeUncontrolled: true}).then(function(windows) {
    var address = scope;
    windows.forEach(function(w) {
      var url = w.url.replace(/#.*$/, '');
      if (url.indexOf(scope) === 0) address = url;
    });
    return fetch(address, {cache: 'force-cache', credentials: 'same-origin'}).then(function(response) {
      return response.clone().text().then(function(text) {
        if (response.ok && text.indexOf(VERSION) >= 0) return response;
        return fetch(address, {cache: 'no-cache', credentials: 'same-origin'});
      });
    });
  }).then(function(response) {
    if (!response.ok) throw new Error('the page is not to be had: ' + response.status);
    return cache.put(PAGE, response);
  });
}

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) {
    return Promise.all([
      cache.addAll(FILES.map(function(name) { return new Request(name, {cache: 'force-cache'}); })),
      keepPage(cache)]);
  }).then(function() { return self.skipWaiting(); }));
});

// Earlier versions of this page (of this scope only) are dropped once this one is in charge.
self.addEventListener('activate', function(event) {
  var mine = 'quendrax ' + self.registration.scope + ' ';
  event.waitUntil(caches.keys().then(function(keys) {
    return Promise.all(keys.filter(function(key) { return key.indexOf(mine) === 0 && key !== CACHE; })
                           .map(function(key) { return caches.delete(key); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  var path = url.pathname.slice(new URL(self.registration.scope).pathname.length);
  if (request.mode !== 'navigate' && FILES.indexOf(path) >= 0) {
    event.respondWith(caches.match(request, {cacheName: CACHE}).then(function(kept) {
      return kept || fetch(request);
    }));
    return;
  }
  if (request.mode !== 'navigate' && path !== '' && path !== PAGE) return;
  event.respondWith(fetch(request.url, {cache: 'no-cache', credentials: 'same-origin'}).then(function(response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(CACHE).then(function(cache) { cache.put(PAGE, copy); });
    }
    return response;
  }).catch(function() {
    return caches.match(PAGE, {cacheName: CACHE}).then(function(kept) {
      return kept || Response.error();
    });
  }));
});
"""


def page_files(parts, source):
    """index.html as linked, the page's script, its style sheet and its WebAssembly, deflated."""
    with open(os.path.join(parts, "index.html"), encoding="utf-8") as f:
        index = f.read()
    with open(os.path.join(parts, "index.js"), "rb") as f:
        script = f.read()
    with open(os.path.join(parts, "index.wasm"), "rb") as f:
        wasm = f.read()
    with open(os.path.join(source, "page.css"), "rb") as f:
        style = f.read()
    tag = re.search(r'<script[^>]*src="index\.js"[^>]*></script>', index)
    if not tag:
        sys.exit("finish_page.py: the linked page does not load index.js as expected")
    index = index[:tag.start()] + '<script src="@QUENDRAX_SCRIPT@"></script>' + index[tag.end():]
    if re.search(r"<script(?![^>]*\ssrc=)|<style|\sstyle=", index):
        sys.exit("finish_page.py: index.html holds an inline script or style, which a strict policy refuses")
    return index, script, style, zlib.compress(wasm, 9)


def main():
    parts, source, page = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(page, exist_ok=True)
    index_path = os.path.join(page, "index.html")
    index, script, style, packed = page_files(parts, source)
    with open(os.path.join(source, "icon.svg"), "rb") as f:
        svg = f.read()
    pngs = {size: face_png(size) for size in (192, 512)}
    version = hashlib.sha256(index.encode("utf-8") + script + style + packed + svg +
                             b"".join(pngs.values())).hexdigest()[:12]

    names = {"svg": "quendrax-%s.svg" % version, 192: "quendrax-%s-192.png" % version,
             512: "quendrax-%s-512.png" % version, "manifest": "quendrax-%s.webmanifest" % version,
             "script": "quendrax-%s.js" % version, "style": "quendrax-%s.css" % version,
             "wasm": "quendrax-%s-wasm.bin" % version, "wasm script": "quendrax-%s-wasm.js" % version}
    # The script names the two forms of the WebAssembly, fetched and loaded as a script.
    script = ("var Module = {'quendraxWasmFiles': %s};\n" % json.dumps([names["wasm"], names["wasm script"]])).encode("ascii") + script
    wasm_script = ("Module['quendraxWasmText'] = %s;\n" % json.dumps(base64.b64encode(packed).decode("ascii"))).encode("ascii")
    manifest = {
        "name": "QUENDRAX",
        "short_name": "QUENDRAX",
        "description": "A real-time action game on an 80 x 25 text screen: cross the minefield.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "background_color": "#000000",
        "theme_color": "#000000",
        "icons": [{"src": names[192], "sizes": "192x192", "type": "image/png"},
                  {"src": names[512], "sizes": "512x512", "type": "image/png"},
                  {"src": names["svg"], "sizes": "any", "type": "image/svg+xml"}],
    }
    contents = {names["svg"]: svg, names[192]: pngs[192], names[512]: pngs[512],
                names["manifest"]: (json.dumps(manifest, indent=1) + "\n").encode("utf-8"),
                names["script"]: script, names["style"]: style, names["wasm"]: packed, names["wasm script"]: wasm_script}

    for old in os.listdir(page):
        if old not in contents and old not in ("index.html", "sw.js", POLICY_FILE):
            os.remove(os.path.join(page, old))
    for name, data in contents.items():
        with open(os.path.join(page, name), "wb") as f:
            f.write(data)
    for placeholder, name in (("@QUENDRAX_ICON_SVG@", names["svg"]), ("@QUENDRAX_ICON_192@", names[192]),
                              ("@QUENDRAX_MANIFEST@", names["manifest"]), ("@QUENDRAX_SCRIPT@", names["script"]),
                              ("@QUENDRAX_STYLE@", names["style"]), ("@QUENDRAX_WASM@", names["wasm"])):
        if placeholder not in index:
            sys.exit("finish_page.py: %s is not in %s" % (placeholder, index_path))
        index = index.replace(placeholder, name)
    with open(index_path, "w", encoding="utf-8") as f:
        f.write(index)
    with open(os.path.join(page, POLICY_FILE), "w", encoding="utf-8") as f:
        f.write(POLICY + "\n")
    # Kept by the service worker: what the page loads over http or https (the WebAssembly's script is for
    # a page opened from a file, which has no service worker).
    kept = sorted(name for name in contents if name != names["wasm script"])
    worker = SERVICE_WORKER % {"version": json.dumps(version), "files": json.dumps(kept)}
    with open(os.path.join(page, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)


if __name__ == "__main__":
    main()
