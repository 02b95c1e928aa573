"""A program on a pseudo-terminal of the test's own, as its session's controlling terminal: keys typed,
everything it writes read, and what it left of the terminal's modes, screen and cursor when it ends."""
import fcntl
import os
import pty
import resource
import select
import struct
import subprocess
import termios
import threading
import time

# The alternate screen's and the cursor's switches, as the game writes them.
ALT_ON, ALT_OFF = b"\x1b[?1049h", b"\x1b[?1049l"
CURSOR_OFF, CURSOR_ON = b"\x1b[?25l", b"\x1b[?25h"


class Run:
    """One program on a pseudo-terminal of 80 x 25 whose output is read all through (or not at all)."""

    def __init__(self, argv, cwd, env=None, read_output=True):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.lock = threading.Lock()

        def become_terminal_session():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        full_env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8", "ESCDELAY": "25"}
        full_env.update(env or {})
        self.process = subprocess.Popen(argv, stdin=self.slave, stdout=self.slave, stderr=self.slave, cwd=cwd,
                                        env=full_env, preexec_fn=become_terminal_session)
        self.reader = None
        if read_output:
            self.reader = threading.Thread(target=self._read, daemon=True)
            self.reader.start()

    def _read(self):
        while True:
            # The terminal hands written bytes on to its other end a moment later: once the program
            # has ended, what it wrote last may still be on its way. So the reading ends only after a
            # longer wait begun when the program was already seen ended: one that began before (a
            # handler's last writes, then the end) would miss them on a busy machine.
            ended = self.process.poll() is not None
            ready, _, _ = select.select([self.master], [], [], 0.3 if ended else 0.05)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                if not data:
                    return
                with self.lock:
                    self.output += data
            elif ended:
                return

    def text(self):
        with self.lock:
            return bytes(self.output)

    def wait_output(self, needle, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if needle in self.text():
                return
            time.sleep(0.01)
        raise AssertionError("no %r in the output: %r" % (needle, self.text()[-400:]))

    def type(self, data):
        os.write(self.master, data)

    def wait(self, timeout=10.0):
        return self.process.wait(timeout)

    def given_back(self):
        """What is wrong with the terminal after the game, or None: the modes as before, the alternate
        screen left, the cursor shown."""
        if self.reader:
            self.reader.join(2)
        after = termios.tcgetattr(self.slave)
        out = self.text()
        wrong = []
        if after[:4] != self.before[:4] or after[6] != self.before[6]:
            wrong.append("modes %r, were %r" % (after[:4], self.before[:4]))
        if out.rfind(ALT_ON) > out.rfind(ALT_OFF):
            wrong.append("alternate screen on")
        if out.rfind(CURSOR_OFF) > out.rfind(CURSOR_ON):
            wrong.append("cursor hidden")
        return ", ".join(wrong) or None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)
