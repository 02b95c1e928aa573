"""Helpers for the page in headless browsers: the page served on localhost, Chromium driven through
chromium-driver and Firefox through its own WebDriver BiDi server, each with a fresh profile, keys sent
as the keyboard sends them, and what the page shows.

Chromium and its driver are found through QUENDRAX_CHROMIUM and QUENDRAX_CHROMEDRIVER, Firefox through
QUENDRAX_FIREFOX, else on PATH."""
import functools
import getpass
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

try:
    import websocket
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
except ImportError:
    # Debian's python3-selenium and python3-websocket belong to Debian's python3; another python3 found
    # first on PATH hands over.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".webmanifest": "application/manifest+json", ".js": "text/javascript"})

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        self.server.requests.append(self.path)
        self.server.served.append((self.path, int(code) if code != "-" else 0))

    def end_headers(self):
        if self.server.policy:
            self.send_header("Content-Security-Policy", self.server.policy)
        super().end_headers()


class PageServer:
    """The folder served on 127.0.0.1 at a free port, in a thread, as python3 -m http.server serves it,
    with policy as its Content-Security-Policy header when given. requests: the paths asked for, in
    order; served: each with the status it was answered with."""

    handler = QuietHandler

    def __init__(self, folder, policy=None):
        handler = functools.partial(self.handler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.requests = []
        self.httpd.served = []
        self.httpd.policy = policy
        self.requests = self.httpd.requests
        self.served = self.httpd.served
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


def sandbox_refused():
    """Why Chromium's sandbox cannot start for this user, or None. Debian's Chromium sandboxes its
    processes in user namespaces; a system that refuses them to a user who is not root (inside a
    chroot, for one) leaves Chromium no way to start but without its sandbox, which the tests never
    choose for a user."""
    if os.geteuid() == 0 or not shutil.which("unshare"):
        return None
    try:
        refused = subprocess.run(["unshare", "--user", "true"], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL).returncode != 0
    except OSError:
        return None
    if refused:
        return ("this system refuses user namespaces to %s (inside a chroot, say), which Chromium's "
                "sandbox needs; run the browser test as root or outside the chroot" % getpass.getuser())
    return None


class PageReader:
    """What the tests read of the page and how they wait for it, the same in every browser; a browser
    gives js(script, *args), a function body with arguments as Selenium runs it."""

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
        return self.js("return !!(window.quendrax && window.quendrax.paints() > 0)")

    def text(self, row):
        return self.js("return window.quendrax.text(arguments[0])", row)

    def cell(self, x, y):
        return self.js("return window.quendrax.cell(arguments[0], arguments[1])", x, y)

    def state(self):
        return self.js("return window.quendrax.state()")

    def shows(self):
        return self.js("return window.quendrax.shows()")

    def synthetic_key(self, code, key):
        """A key press made by the page's own script, for keys no driver can type (another layout's)."""
        self.js("""for (var kind of ['keydown', 'keyup'])
                     document.getElementById('screen').dispatchEvent(new KeyboardEvent(kind,
                       {code: arguments[0], key: arguments[1], bubbles: true, cancelable: true}));""", code, key)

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


def chromium_main():
    """The main of a test file of Chromium alone: its tests, or a skip saying why Chromium cannot start."""
    refused = sandbox_refused()
    if refused:
        print("browser test skipped: " + refused)
        sys.exit(0)
    unittest.main(module="__main__")


class Browser(PageReader):
    """Headless Chromium on a fresh profile. before_load: JavaScript run in every page before its own.
    touch: (width, height) of a phone's screen, emulated with touch events and a device scale of 2."""

    name = "Chromium"

    def __init__(self, before_load=None, width=1280, height=800, touch=None):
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
        if touch:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": touch[0], "height": touch[1], "deviceScaleFactor": 2, "mobile": True})
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def get(self, url):
        self.driver.get(url)

    def refresh(self):
        self.driver.refresh()

    def tap(self, x, y, hold=0.0):
        """A finger on the page at CSS pixel (x, y), lifted after hold seconds."""
        self.touch(x, y)
        if hold:
            time.sleep(hold)
        self.lift()

    def touch(self, x, y):
        """A finger put on the page at CSS pixel (x, y)."""
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})

    def slide(self, x0, y0, x1, y1, steps=10):
        """The finger on the page slid from (x0, y0) to (x1, y1)."""
        for i in range(1, steps + 1):
            point = {"x": x0 + (x1 - x0) * i / steps, "y": y0 + (y1 - y0) * i / steps}
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [point]})

    def lift(self, cancel=False):
        """The finger lifted, or its touch cancelled (as a browser does when it takes the gesture)."""
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchCancel" if cancel else "touchEnd",
                                                                 "touchPoints": []})

    def keyboard(self, *keys, shift=False):
        """Keys typed as a keyboard types them, with the browser's own actions (Tab moves the focus,
        Enter and Space press a focused button): selenium's Keys, or text; with Shift held if asked."""
        actions = ActionChains(self.driver)
        if shift:
            actions.key_down(Keys.SHIFT)
        actions.send_keys(*keys)
        if shift:
            actions.key_up(Keys.SHIFT)
        actions.perform()

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def key(self, code, key):
        """One press and release of a key, with its physical code and the key it types."""
        for kind in ("rawKeyDown", "keyUp"):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "code": code, "key": key})


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# WebDriver's key values for the keys the tests press in Firefox, by their physical code.
WEBDRIVER_KEYS = {"Escape": "\ue00c", "Enter": "\ue007", "Space": " ", "F2": "\ue032", "ArrowLeft": "\ue012",
                  "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015", "Home": "\ue011",
                  "End": "\ue010", "PageUp": "\ue00e", "PageDown": "\ue00f"}
WEBDRIVER_KEYS.update({"Numpad%d" % d: chr(0xE01A + d) for d in range(10)})


class Firefox(PageReader):
    """Headless Firefox on a fresh profile, driven through the WebDriver BiDi server it serves itself
    (Debian has no geckodriver). The same calls as Browser; before_load runs in every page first."""

    name = "Firefox"

    def __init__(self, before_load=None, width=1280, height=800):
        self.profile = tempfile.mkdtemp(prefix="quendrax-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for pref, value in (("browser.shell.checkDefaultBrowser", False), ("datareporting.policy.dataSubmissionEnabled", False),
                                ("toolkit.telemetry.reportingpolicy.firstRun", False), ("app.update.disabledForTesting", True),
                                ("browser.startup.homepage_override.mstone", "ignore"), ("network.captive-portal-service.enabled", False)):
                prefs.write("user_pref(%s, %s);\n" % (json.dumps(pref), json.dumps(value)))
        port = free_port()
        self.process = subprocess.Popen(
            [find("QUENDRAX_FIREFOX", "firefox-esr", "firefox"), "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", str(port), "--window-size", "%d,%d" % (width, height), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.next_id = 0
        end = time.monotonic() + 30
        while True:
            try:
                self.ws = websocket.create_connection("ws://127.0.0.1:%d/session" % port, suppress_origin=True, timeout=60)
                break
            except (OSError, websocket.WebSocketException):
                if self.process.poll() is not None or time.monotonic() > end:
                    self.close()
                    raise RuntimeError("Firefox did not start its WebDriver BiDi server")
                time.sleep(0.1)
        self.command("session.new", {"capabilities": {}})
        self.context = self.command("browsingContext.getTree", {})["contexts"][0]["context"]
        if before_load:
            self.command("script.addPreloadScript", {"functionDeclaration": "() => { %s }" % before_load})

    def command(self, method, params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise RuntimeError("%s: %s %s" % (method, message.get("error"), message.get("message")))
                return message["result"]

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def get(self, url):
        self.command("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def refresh(self):
        self.command("browsingContext.reload", {"context": self.context, "wait": "complete"})

    @staticmethod
    def local(value):
        if value is None:
            return {"type": "null"}
        if isinstance(value, bool):
            return {"type": "boolean", "value": value}
        if isinstance(value, (int, float)):
            return {"type": "number", "value": value}
        return {"type": "string", "value": str(value)}

    @staticmethod
    def remote(value):
        kind, inner = value["type"], value.get("value")
        if kind in ("undefined", "null"):
            return None
        if kind == "array":
            return [Firefox.remote(v) for v in inner]
        if kind == "object":
            return {k: Firefox.remote(v) for k, v in inner}
        if kind == "number" and isinstance(inner, str):
            return float(inner) if inner not in ("NaN", "-0") else 0
        return inner

    def js(self, script, *args):
        result = self.command("script.callFunction", {
            "functionDeclaration": "function() { %s }" % script, "awaitPromise": True,
            "arguments": [self.local(a) for a in args], "target": {"context": self.context}})
        if result.get("type") == "exception":
            raise RuntimeError(result["exceptionDetails"].get("text"))
        return self.remote(result["result"])

    def key(self, code, key):
        """One press and release of a key; a letter typed elsewhere than its QWERTY place is sent by the
        page's script, as WebDriver types only by the key's value."""
        if code in WEBDRIVER_KEYS:
            value = WEBDRIVER_KEYS[code]
        elif code.startswith("Key") and key == code[3:].lower():
            value = key
        else:
            self.synthetic_key(code, key)
            return
        self.command("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]}]})


def firefox_refused():
    """Why Firefox cannot be started here, or None: it is not installed, or it starts no WebDriver
    BiDi server (no display of any kind is needed headless, but a sandbox may refuse it)."""
    try:
        find("QUENDRAX_FIREFOX", "firefox-esr", "firefox")
    except SystemExit as e:
        return str(e)
    try:
        Firefox().close()
    except (RuntimeError, OSError) as e:
        return "%s (%s)" % (e, find("QUENDRAX_FIREFOX", "firefox-esr", "firefox"))
    return None


class IsolatedHandler(QuietHandler):
    """Sends the headers that isolate a page from other origins, which gives its performance.now()
    5 µs steps in place of 100 µs ones: fine enough to time a run of a few frames."""

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


class IsolatedPageServer(PageServer):
    """A PageServer whose pages are isolated from other origins (window.crossOriginIsolated)."""

    handler = IsolatedHandler
