#!/usr/bin/env python3
"""tools/deps.sh against stand-ins for apt-get, dpkg-query, id and sudo: what it tells a user who
cannot install, how it waits for another package manager, the progress it shows and a failure."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEPS = os.path.join(ROOT, "tools", "deps.sh")
# The system's tools the script uses; the rest of PATH is the stand-ins.
TOOLS = ["sh", "env", "mktemp", "date", "wc", "tail", "grep", "sed", "head", "cat", "rm"]

# apt-get: "update" and "install" print what the real one prints; while the file `locked` holds a
# number, that many runs more fail as when another package manager holds the lock.
APT_GET = r"""#!/bin/sh
echo "$*" >> "$STUB/apt-get.calls"
if [ -s "$STUB/locked" ]; then
    left=$(cat "$STUB/locked")
    echo $((left - 1)) > "$STUB/locked"
    [ "$left" -gt 1 ] || : > "$STUB/locked"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    exit 100
fi
case "$*" in
    *update*) echo "Hit:1 http://mirror.example/debian bookworm InRelease"; echo "Reading package lists..." ;;
    *install*)
        [ ! -e "$STUB/broken" ] || { echo "E: Unable to locate package nosuch"; exit 100; }
        echo "0 upgraded, 2 newly installed, 0 to remove and 0 not upgraded."
        echo "Get:1 http://mirror.example/debian bookworm/main amd64 cmake amd64 3.25.1-1 [8,692 kB]"
        echo "Get:2 http://mirror.example/debian bookworm/main amd64 make amd64 4.3-4.1 [396 kB]"
        echo "Unpacking cmake (3.25.1-1) ..."; echo "Unpacking make (4.3-4.1) ..."
        echo "Setting up cmake (3.25.1-1) ..."; echo "Setting up make (4.3-4.1) ..." ;;
esac
"""
# dpkg-query: every package is missing.
DPKG_QUERY = "#!/bin/sh\necho not-installed\n"


class Deps(unittest.TestCase):
    def setUp(self):
        self.stub = tempfile.mkdtemp(prefix="quendrax-deps-test-")
        self.addCleanup(shutil.rmtree, self.stub)
        self.bin = os.path.join(self.stub, "bin")
        os.mkdir(self.bin)
        for tool in TOOLS:
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        self.script("apt-get", APT_GET)
        self.script("dpkg-query", DPKG_QUERY)
        self.script("sleep", "#!/bin/sh\necho slept >> \"$STUB/sleep.calls\"\n")

    def script(self, name, text):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def user(self, uid, sudo, allowed=True):
        self.script("id", "#!/bin/sh\n[ \"$1\" = -un ] && echo player || echo %d\n" % uid)
        if sudo:
            refusal = "" if allowed else \
                "echo 'Sorry, user player may not run sudo on trial.' >&2; exit 1\n"
            self.script("sudo", "#!/bin/sh\necho \"$*\" >> \"$STUB/sudo.calls\"\n" + refusal +
                        "[ \"$1\" = -v ] || exec \"$@\"\n")

    def run_deps(self, group="build"):
        env = {"PATH": self.bin, "STUB": self.stub, "TMPDIR": self.stub}
        return subprocess.run([os.path.join(self.bin, "sh"), DEPS, group], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)

    def calls(self, name):
        path = os.path.join(self.stub, name + ".calls")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().splitlines()

    def test_a_user_without_root_or_sudo_is_told_to_install_as_root_and_never_to_build_as_root(self):
        # No sudo at all, and a sudo that will not let the user in.
        for sudo, why in ((False, "sudo is not installed"), (True, "sudo did not let you in")):
            with self.subTest(why=why):
                self.user(1000, sudo=sudo, allowed=False)
                run = self.run_deps("build")
                self.assertEqual(run.returncode, 1)
                self.assertIn("You are not root and %s, so they cannot be installed from here." % why, run.stderr)
                self.assertIn("as root, install them:  apt-get install cmake ninja-build make g++ libncurses-dev",
                              run.stderr)
                self.assertIn("Then run your command again as yourself.", run.stderr)
                self.assertNotIn("this command again as root", run.stderr)
                self.assertEqual(self.calls("apt-get"), [])

    def test_root_installs_with_progress_and_without_questions(self):
        self.user(0, sudo=False)
        run = self.run_deps("release")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines()[0],
                         "tools/deps.sh: installing: cmake ninja-build make g++ libncurses-dev dpkg-dev file lintian")
        for line in ["  reading the package lists: source 1", "  downloading: 50%", "  downloading: 100%",
                     "  installing: 50%", "  installing: 100%"]:
            self.assertIn(line, run.stdout.splitlines())
        calls = self.calls("apt-get")
        self.assertEqual(len(calls), 2)
        self.assertIn("update", calls[0])
        self.assertIn("-y --no-install-recommends install cmake", calls[1])

    def test_a_user_with_sudo_installs_through_it(self):
        self.user(1000, sudo=True)
        run = self.run_deps("build")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("installing with sudo", run.stdout)
        self.assertEqual(self.calls("sudo")[0], "-v")
        self.assertEqual(len(self.calls("apt-get")), 2)

    def test_a_held_lock_is_waited_for_and_said_once(self):
        self.user(0, sudo=False)
        for runs_refused in (1, 4):
            with self.subTest(runs_refused=runs_refused):
                for name in ("apt-get.calls", "sleep.calls"):
                    if os.path.exists(os.path.join(self.stub, name)):
                        os.remove(os.path.join(self.stub, name))
                with open(os.path.join(self.stub, "locked"), "w") as f:
                    f.write(str(runs_refused))
                run = self.run_deps("build")
                self.assertEqual(run.returncode, 0, run.stderr)
                waiting = [line for line in run.stdout.splitlines() if "waiting" in line]
                self.assertEqual(waiting, ["tools/deps.sh: another package manager (unattended-upgr, process 4242) "
                                           "is at work; waiting for it, up to 10 minutes"])
                self.assertEqual(len(self.calls("apt-get")), 2 + runs_refused)
                self.assertEqual(len(self.calls("sleep")), runs_refused)

    def test_a_failed_install_shows_the_end_of_apt_gets_output(self):
        self.user(0, sudo=False)
        open(os.path.join(self.stub, "broken"), "w").close()
        run = self.run_deps("build")
        self.assertEqual(run.returncode, 1)
        self.assertIn("E: Unable to locate package nosuch", run.stderr)
        self.assertIn("tools/deps.sh: apt-get failed; its whole output is in ", run.stderr)
        self.assertEqual(len(self.calls("sleep")), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
