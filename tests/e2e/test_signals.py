"""Every way a signal ends or stops the game gives the terminal back: the modes as the shell had them,
the alternate screen left and the cursor shown. The game runs on a pseudo-terminal of the test's own (in
a mini shell with job control where a stop is to be seen); test_signals_shell.py has it under bash."""
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import GAME
from pseudo_terminal import Run

SIM = os.environ.get("QUENDRAX_SIM", "")
STEPS_GAME = os.environ.get("QUENDRAX_STEPS", "")
# The steps of the console's opening and closing, as the test build names them.
OPENING = ["signals held", "newterm", "cursor hidden", "input modes", "first endwin", "first doupdate",
           "armed", "signals released"]
CLOSING = ["closing held", "last endwin", "disarmed", "closing released"]

ENDING = ["HUP", "INT", "QUIT", "TERM", "PIPE", "ALRM", "USR1", "USR2", "VTALRM", "PROF", "XCPU", "XFSZ",
          "IO", "PWR", "SYS", "SEGV", "BUS", "FPE", "ILL", "ABRT", "TRAP"]
ENDING_NUMBERS = [getattr(signal, "SIG" + name) for name in ENDING if hasattr(signal, "SIG" + name)]
ENDING_NUMBERS += [signal.SIGRTMIN, signal.SIGRTMIN + 3, signal.SIGRTMAX]
if hasattr(signal, "SIGSTKFLT"):
    ENDING_NUMBERS.append(signal.SIGSTKFLT)
# A build with only the plain POSIX calls has the keyboard watch signal each arrival of input with
# SIGIO, which then tells of input and ends nothing.
if os.environ.get("QUENDRAX_KEYBOARD_SIGNAL"):
    ENDING_NUMBERS.remove(getattr(signal, os.environ["QUENDRAX_KEYBOARD_SIGNAL"]))

# A sanitizer build's own handlers take a crash found in place before the game's: they report it
# and end with status 1, the terminal given back first all the same.
SANITIZED = os.environ.get("QUENDRAX_SANITIZED") == "ON"
SANITIZER_SIGNALS = {signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE}


def contents(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def ended_by(status, sig):
    return status == -sig or (SANITIZED and sig in SANITIZER_SIGNALS and status == 1)


# A mini shell with job control, run as the session leader of the test's terminal: it starts the game
# in a process group of its own in the foreground, and when the game stops it notes the terminal's
# local modes, waits a moment and brings the game back to the foreground, as `fg` does. What happens
# (the game's process first) is written to the file named first, a line each.
JOB_SHELL = r"""
import os, signal, sys, termios, time
log = open(sys.argv[1], "a", buffering=1)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.tcsetpgrp(0, os.getpid())
    os.execv(sys.argv[2], sys.argv[2:])
os.setpgid(child, child)
os.tcsetpgrp(0, child)
log.write("pid %d\n" % child)
while True:
    _, status = os.waitpid(child, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        log.write("stopped %d\n" % termios.tcgetattr(0)[3])
        time.sleep(0.2)
        os.tcsetpgrp(0, child)
        os.killpg(child, signal.SIGCONT)
        continue
    log.write("ended %d\n" % (os.WEXITSTATUS(status) if os.WIFEXITED(status) else -os.WTERMSIG(status)))
    break
"""


def to_phase(run, phase):
    """Brings the game from its start to the phase: the title, play, the alert, or the store (which then
    waits for a lock the test holds)."""
    run.wait_output(b"HIGHSCORE")
    if phase == "title":
        return
    time.sleep(0.05)
    run.type(b"x")
    time.sleep(0.3)
    if phase == "play":
        return
    run.type(b"\x1b")
    if phase == "alert":
        run.wait_output(b"< OK >")
    else:
        time.sleep(0.08)


class Signals(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quendrax-signals-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def workdir(self, name):
        d = os.path.join(self.dir, name)
        os.mkdir(d)
        return d

    def end_in_phase(self, sig, phase):
        """The game brought to the phase and sent the signal: what went wrong, or None."""
        cwd = self.workdir("%s-%d" % (phase, sig))
        holder = None
        if phase == "alert":
            os.mkdir(os.path.join(cwd, "save.dat"))
        if phase == "store":
            with open(os.path.join(cwd, "save.dat"), "wb") as f:
                f.write(b"\x32\x00\x00\x00")
            holder = open(os.path.join(cwd, "save.dat"), "rb")
        run = Run([GAME], cwd)
        try:
            if holder:
                run.wait_output(b"HIGHSCORE")
                fcntl.flock(holder, fcntl.LOCK_EX)
            to_phase(run, phase)
            run.process.send_signal(sig)
            status = run.wait(5)
            wrong = run.given_back()
            if not ended_by(status, sig):
                wrong = "status %d; %s" % (status, wrong)
            if phase == "store" and contents(os.path.join(cwd, "save.dat"), "rb") != b"\x32\x00\x00\x00":
                wrong = "the score file changed; %s" % wrong
            return wrong
        finally:
            if holder:
                holder.close()
            run.close()

    def test_every_ending_signal_in_every_phase_gives_the_terminal_back(self):
        cases = [(sig, phase) for phase in ("title", "play", "alert", "store") for sig in ENDING_NUMBERS]
        with ThreadPoolExecutor(6) as pool:
            results = list(pool.map(lambda c: self.end_in_phase(*c), cases))
        failed = ["%s in %s: %s" % (signal.Signals(sig).name if sig < signal.SIGRTMIN else "SIGRT%d" % sig,
                                    phase, wrong)
                  for (sig, phase), wrong in zip(cases, results) if wrong]
        self.assertEqual(failed, [])

    def test_an_ending_signal_at_every_step_of_opening_and_closing(self):
        def one(step, sig):
            cwd = self.workdir("step-%s-%d" % (step.replace(" ", "-"), sig))
            log = os.path.join(cwd, ".steps")
            run = Run([STEPS_GAME], cwd, {"QUENDRAX_STEP": step, "QUENDRAX_STEP_SIGNAL": str(sig),
                                          "QUENDRAX_STEP_LOG": log})
            try:
                if step in CLOSING:
                    run.wait_output(b"HIGHSCORE")
                    run.type(b"x")
                    time.sleep(0.3)
                    run.type(b"\x1b")
                    run.wait_output(b"GAME OVER")
                    run.type(b"x")
                status = run.wait(5)
                wrong = run.given_back()
                if status != -sig:
                    wrong = "status %d; %s" % (status, wrong)
                if step not in contents(log).split("\n"):
                    wrong = "the step was never reached"
                return wrong
            finally:
                run.close()

        cases = [(step, sig) for step in OPENING + CLOSING for sig in (signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1)]
        with ThreadPoolExecutor(6) as pool:
            results = list(pool.map(lambda c: one(*c), cases))
        failed = ["%s at %r: %s" % (signal.Signals(sig).name, step, wrong)
                  for (step, sig), wrong in zip(cases, results) if wrong]
        self.assertEqual(failed, [])

    def test_a_stop_at_every_step_of_opening_and_closing(self):
        """Stopped at the step and brought back: the game plays in its own modes, and at its end the
        shell's modes, screen and cursor are back."""
        def one(step):
            cwd = self.workdir("stop-%s" % step.replace(" ", "-"))
            log = os.path.join(cwd, ".jobs")
            run = Run([sys.executable, "-c", JOB_SHELL, log, STEPS_GAME], cwd,
                      {"QUENDRAX_STEP": step, "QUENDRAX_STEP_SIGNAL": str(int(signal.SIGTSTP))})
            try:
                run.wait_output(b"HIGHSCORE")
                if step in OPENING:
                    deadline = time.time() + 5
                    while "stopped" not in (contents(log) if os.path.exists(log) else ""):
                        if time.time() > deadline:
                            return "never stopped"
                        time.sleep(0.02)
                    time.sleep(0.4)
                    if termios.tcgetattr(run.slave)[3] & termios.ICANON:
                        return "plays with the shell's modes after the stop"
                run.type(b"x")
                time.sleep(0.3)
                run.type(b"\x1b")
                run.wait_output(b"GAME OVER")
                run.type(b"x")
                run.wait(5)
                events = contents(log).split("\n")
                if not any(e.startswith("stopped") for e in events):
                    return "never stopped: %r" % events
                if "ended 0" not in events:
                    return "ended otherwise: %r" % events
                return run.given_back()
            finally:
                run.close()

        with ThreadPoolExecutor(6) as pool:
            results = list(pool.map(one, OPENING + CLOSING))
        failed = ["%r: %s" % (step, wrong) for step, wrong in zip(OPENING + CLOSING, results) if wrong]
        self.assertEqual(failed, [])

    def test_every_ending_signal_after_a_stop_saves_the_recording(self):
        """Played under 100 frames (so no save of every second has come), stopped with the suspend key and
        continued, maybe resized, then ended by the signal, or sent it while stopped: the file holds the
        frames played, and replays to its last one."""
        def one(sig, when):
            cwd = self.workdir("recorded-%s-%d" % (when, sig))
            log = os.path.join(cwd, ".jobs")
            run = Run([sys.executable, "-c", JOB_SHELL, log, GAME, "--seed", "5", "--record", "game.quendrax"], cwd)
            try:
                run.wait_output(b"HIGHSCORE")
                run.type(b"x")
                time.sleep(0.3)
                run.type(b"\x1a")
                deadline = time.time() + 5
                while "stopped" not in (contents(log) if os.path.exists(log) else ""):
                    if time.time() > deadline:
                        return "never stopped"
                    time.sleep(0.01)
                # The game itself, not the job shell in front of it.
                game = [int(line.split()[1]) for line in contents(log).split("\n") if line.startswith("pid ")][0]
                if when != "stopped":  # stopped, the shell continues the game a moment after the signal
                    time.sleep(0.4)
                    if when == "resized":
                        fcntl.ioctl(run.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 90, 0, 0))
                        time.sleep(0.1)
                os.kill(game, sig)
                run.wait(5)
                events = contents(log).split("\n")
                if "ended %d" % -sig not in events:
                    return "ended otherwise: %r" % events
                p = subprocess.run([SIM, "--replay", os.path.join(cwd, "game.quendrax")], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, timeout=30)
                frames = int(p.stdout.split("\n")[0].split()[1]) if p.returncode == 0 else -1
                if p.returncode != 0 or frames <= 0:
                    return "the recording holds %d frames: %s" % (frames, p.stderr.strip())
                if os.path.exists(os.path.join(cwd, "game.quendrax.lock")):
                    return "the lock file is left"
                return run.given_back()
            finally:
                run.close()

        cases = [(sig, when) for when in ("continued", "resized", "stopped")
                 for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1)]
        with ThreadPoolExecutor(5) as pool:
            results = list(pool.map(lambda c: one(*c), cases))
        failed = ["%s %s: %s" % (signal.Signals(sig).name, when, wrong)
                  for (sig, when), wrong in zip(cases, results) if wrong]
        self.assertEqual(failed, [])

    def test_a_replay_gives_the_title_back_on_every_way_out(self):
        """The replay pushes the terminal's title and sets its own: every way out pops it again (the
        watcher's q, the recording's end and a key, an ending signal), and so does a stop, after which
        the title is pushed and set again."""
        recording = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "recordings",
                                 "lost-seed21.quendrax")
        push, pop, title = b"\x1b[22;2t", b"\x1b[23;2t", b"\x1b]2;QUENDRAX replay"

        def one(how):
            cwd = self.workdir("title-%s" % how.replace(" ", "-"))
            log = os.path.join(cwd, ".jobs")
            run = Run([sys.executable, "-c", JOB_SHELL, log, GAME, "--replay", recording], cwd)
            try:
                run.wait_output(title)
                if how == "a stop":
                    run.type(b"\x1a")
                    deadline = time.time() + 5
                    while run.text().count(push + title) < 2:  # taken again after the stop
                        if time.time() > deadline:
                            return "the title never set again after the stop: %r" % run.text()[-300:]
                        time.sleep(0.01)
                    out = run.text()
                    stop = out.find(pop)
                    if stop < 0 or out.find(push, stop) < 0:
                        return "not popped at the stop and pushed again after: %r" % out[-300:]
                    run.type(b"q")
                elif how == "q":
                    run.type(b"q")
                elif how == "the end":
                    run.type(b"++++")
                    run.wait_output(b"the end: any key", 30)
                    run.type(b"x")
                else:
                    game = [int(line.split()[1]) for line in contents(log).split("\n") if line.startswith("pid ")][0]
                    os.kill(game, getattr(signal, how))
                run.wait(10)
                out = run.text()
                if out.count(push) != out.count(pop) or out.rfind(pop) < out.rfind(title):
                    return "%d pushes, %d pops; last: %r" % (out.count(push), out.count(pop), out[-200:])
                return run.given_back()
            finally:
                run.close()

        ways = ["q", "the end", "SIGINT", "SIGTERM", "SIGHUP", "a stop"]
        with ThreadPoolExecutor(6) as pool:
            results = list(pool.map(one, ways))
        self.assertEqual(["%s: %s" % (how, wrong) for how, wrong in zip(ways, results) if wrong], [])

    def test_an_end_signal_ends_a_game_whose_output_nobody_reads(self):
        cwd = self.workdir("unread")
        run = Run([GAME], cwd)
        try:
            to_phase(run, "play")
            termios.tcflow(run.slave, termios.TCOOFF)  # as a stalled connection: nothing more goes out
            time.sleep(0.3)
            started = time.time()
            run.process.send_signal(signal.SIGTERM)
            status = run.wait(5)
            self.assertLess(time.time() - started, 1.0, "ended within a second")
            self.assertEqual(status, -signal.SIGTERM)
            self.assertEqual(termios.tcgetattr(run.slave)[3], run.before[3], "the shell's modes")
        finally:
            termios.tcflow(run.slave, termios.TCOON)
            run.close()


if __name__ == "__main__":
    unittest.main()
