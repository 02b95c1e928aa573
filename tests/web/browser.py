"""Helpers for the page in headless Chromium: the page served on localhost, a browser driven through
chromium-driver with a fresh profile, keys sent as the keyboard sends them, and what the page shows.

Chromium and its driver are found through QUENDRAX_CHROMIUM and QUENDRAX_CHROMEDRIVER, else on PATH."""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    # Debian's python3-selenium belongs to Debian's python3; another python3 found first on PATH hands over.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class PageServer:
    """The folder served on 127.0.0.1 at a free port, in a thread, as python3 -m http.server serves it."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def find(setting, *names):
    path = os.environ.get(setting)
    if path:
        return path
    for name in names:
        found = shutil.which(name) or (os.path.exists(name) and name)
        if found:
            return found
    sys.exit("%s not found: install it or set %s" % (" or ".join(names), setting))


class Browser:
    """Headless Chromium on a fresh profile. before_load: JavaScript run in every page before its own."""

    def __init__(self, before_load=None, width=1280, height=800):
        self.profile = tempfile.mkdtemp(prefix="quendrax-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = find("QUENDRAX_CHROMIUM", "chromium", "chromium-browser")
        for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height)]:
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(find("QUENDRAX_CHROMEDRIVER", "chromedriver", "/usr/lib/chromium/chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=options)
        if before_load:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def key(self, code, key):
        """One press and release of a key, with its physical code and the key it types."""
        for kind in ("rawKeyDown", "keyUp"):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "code": code, "key": key})

    def wait(self, what, condition, timeout=10.0):
        """Polls condition() until it gives a true value, which is returned; fails after timeout seconds."""
        end = time.monotonic() + timeout
        while True:
            try:
                value = condition()
            except Exception:  # the page may be between loads
                value = None
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for " + what)
            time.sleep(0.02)

    def loaded(self):
        return self.js("return !!(window.quendrax && window.quendrax.shows() > 0)")

    def text(self, row):
        return self.js("return window.quendrax.text(arguments[0])", row)

    def cell(self, x, y):
        return self.js("return window.quendrax.cell(arguments[0], arguments[1])", x, y)

    def state(self):
        return self.js("return window.quendrax.state()")

    def shows(self):
        return self.js("return window.quendrax.shows()")

    def cell_pixels(self, x, y):
        """The colours of the canvas pixels of cell (x, y), as {'#rrggbb': count}."""
        return self.js("""
            var g = window.quendrax.geometry(), c = document.getElementById('screen').getContext('2d');
            var d = c.getImageData(arguments[0] * g.cellWidth, arguments[1] * g.cellHeight,
                                   g.cellWidth, g.cellHeight).data, counts = {};
            for (var i = 0; i < d.length; i += 4) {
                var k = '#' + ((1 << 24) | (d[i] << 16) | (d[i + 1] << 8) | d[i + 2]).toString(16).slice(1);
                counts[k] = (counts[k] || 0) + 1;
            }
            return counts;""", x, y)
