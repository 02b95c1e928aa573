#!/usr/bin/env python3
"""tools/build.sh against a stand-in for cmake: output to the logs, the count of steps on the screen,
the failed step's part of the log shown; make's build, in the directory the environment names; and
tools/skipped-tests.py on stored results: each skip with its reason, and --strict failing on one that
is not a known one."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.path.join(ROOT, "tools", "build.sh")
SKIPS = os.path.join(ROOT, "tools", "skipped-tests.py")

# cmake: configuring writes a cache and a line of CMake's; building prints Ninja's steps, and fails
# at the third when the file `broken` exists. Its arguments and jobs are noted in `cmake.calls`.
CMAKE = r"""#!/bin/sh
echo "$* jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-}" >> "$STUB/cmake.calls"
if [ "$1" = -S ]; then
    mkdir -p "$4"; : > "$4/CMakeCache.txt"
    echo "-- dpkg-shlibdeps or file missing: the package's Depends is a fixed list"
    exit 0
fi
echo "[1/4] Building CXX object a.o"
echo "[2/4] Building CXX object b.o"
if [ -e "$STUB/broken" ]; then
    echo "FAILED: c.o"; echo "c.cpp:1:5: error: expected expression"; echo "ninja: build stopped"
    exit 1
fi
echo "a.cpp:3:1: warning: unused variable 'x'"
echo "[3/4] Building the web page"
echo "[1/2] Building CXX object web.o"
echo "[4/4] Linking CXX executable quendrax"
"""

# A ctest run as junit results: a skip as root, one of a build switched off, a passing Python test
# that skipped a check inside, and a test that passed.
RESULTS = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4">
  <testcase name="HighScoreFile.RefusedCreate" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>[ RUN      ] HighScoreFile.RefusedCreate
tests/highscore_test.cpp:312: Skipped
the superuser may create files in any directory
[  SKIPPED ] HighScoreFile.RefusedCreate (0 ms)</system-out></testcase>
  <testcase name="web_page" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>web build switched off (QUENDRAX_WEB=OFF)</system-out></testcase>
  <testcase name="install_and_package" status="run">
    <system-out>test_manual_page (__main__.Package.test_manual_page) ... skipped 'man is not installed'
OK (skipped=1)</system-out></testcase>
  <testcase name="golden_runs" status="run"><system-out>all golden runs agree</system-out></testcase>
</testsuite>
"""


class Stubbed(unittest.TestCase):
    def setUp(self):
        self.stub = tempfile.mkdtemp(prefix="quendrax-setup-test-")
        self.addCleanup(shutil.rmtree, self.stub)
        self.bin = os.path.join(self.stub, "bin")
        os.mkdir(self.bin)
        for tool in ["sh", "env", "date", "mkdir", "grep", "sed", "tail", "cut", "sleep", "kill", "cat",
                     "nproc", "dirname", "python3", "id", "stat"]:
            found = shutil.which(tool)
            if found:
                os.symlink(found, os.path.join(self.bin, tool))
        path = os.path.join(self.bin, "cmake")
        with open(path, "w") as f:
            f.write(CMAKE)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def run_in(self, args, **env):
        env = dict({"PATH": self.bin, "STUB": self.stub}, **env)
        return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=60)


class Build(Stubbed):
    def test_a_new_directory_is_configured_and_built_quietly_with_its_count_of_steps(self):
        build = os.path.join(self.stub, "build")
        run = self.run_in(["sh", BUILD, build, "quendrax"], JOBS="3", CMAKE_FLAGS="-DQUENDRAX_TESTS=ON")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines(), [
            "  configuring " + build,
            "  building the game: 20%",
            "  building the game: 50%",
            "  building the game: 70%",
            "  building the game: 100%",
            "tools/build.sh: 1 compiler warnings in %s/build.log" % build,
        ])
        self.assertEqual(run.stderr, "")
        with open(os.path.join(build, "configure.log")) as f:
            self.assertIn("dpkg-shlibdeps or file missing", f.read())
        with open(os.path.join(build, "build.log")) as f:
            self.assertIn("[4/4] Linking CXX executable quendrax", f.read())
        with open(os.path.join(self.stub, "cmake.calls")) as f:
            calls = f.read().splitlines()
        self.assertIn("-DQUENDRAX_TESTS=ON", calls[0])
        # The web page's own build is handed the same number of jobs.
        self.assertEqual(calls[1], "--build %s --parallel 3 --target quendrax jobs=3" % build)

    def test_a_failed_step_shows_why_and_fails(self):
        build = os.path.join(self.stub, "build")
        open(os.path.join(self.stub, "broken"), "w").close()
        run = self.run_in(["sh", BUILD, build])
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr.splitlines(), [
            "tools/build.sh: building failed in %s; the whole output is in %s/build.log:" % (build, build),
            "FAILED: c.o", "c.cpp:1:5: error: expected expression", "ninja: build stopped",
        ])


    @unittest.skipIf(os.geteuid() == 0, "the superuser may write any directory")
    def test_a_directory_the_user_cannot_write_is_said_so_before_building(self):
        build = os.path.join(self.stub, "build")
        os.mkdir(build)
        open(os.path.join(build, "CMakeCache.txt"), "w").close()
        os.chmod(os.path.join(build, "CMakeCache.txt"), 0o444)
        run = self.run_in(["sh", BUILD, build])
        self.assertEqual(run.returncode, 1)
        self.assertIn("CMakeCache.txt is not yours to write (was it built as root?); as root: chown -R ",
                      run.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.stub, "cmake.calls")))


@unittest.skipUnless(shutil.which("make"), "make is not installed")
class Makefile(Stubbed):
    def test_make_builds_the_game_alone_in_the_build_the_environment_names_without_directory_chatter(self):
        # A copy of the Makefile and tools/build.sh, with a tools/deps.sh that notes its group.
        tree = os.path.join(self.stub, "clone")
        os.makedirs(os.path.join(tree, "tools"))
        shutil.copy(os.path.join(ROOT, "Makefile"), tree)
        shutil.copy(BUILD, os.path.join(tree, "tools"))
        deps = os.path.join(tree, "tools", "deps.sh")
        with open(deps, "w") as f:
            f.write('#!/bin/sh\necho "$1" >> "$STUB/deps.calls"\n')
        os.chmod(deps, 0o755)
        os.symlink(shutil.which("make"), os.path.join(self.bin, "make"))
        mine = os.path.join(self.stub, "mine")
        run = subprocess.run(["make"], cwd=tree, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             timeout=60, env={"PATH": self.bin, "STUB": self.stub, "BUILD_DIR": mine,
                                              "CMAKE_FLAGS": "-DQUENDRAX_WERROR=ON", "JOBS": "2"})
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(self.stub, "deps.calls")) as f:
            self.assertEqual(f.read().split(), ["build"])
        with open(os.path.join(self.stub, "cmake.calls")) as f:
            configure = f.readline().split()
        # The build set has no test libraries: a new directory is made for the game alone.
        self.assertEqual(configure[:4], ["-S", tree, "-B", mine])
        for flag in ("-DQUENDRAX_TESTS=OFF", "-DQUENDRAX_BENCH=OFF", "-DQUENDRAX_WERROR=ON"):
            self.assertIn(flag, configure)
        self.assertEqual(run.stdout.splitlines()[0], "  configuring " + mine)
        self.assertNotIn("directory '", run.stdout)


class SkippedTests(Stubbed):
    def listing(self, *flags):
        build = os.path.join(self.stub, "build")
        os.makedirs(os.path.join(build, "Testing"))
        with open(os.path.join(build, "Testing", "results.xml"), "w") as f:
            f.write(RESULTS)
        return self.run_in([sys.executable, SKIPS, build] + list(flags), PATH=os.environ["PATH"])

    def test_each_skip_is_listed_with_its_reason(self):
        run = self.listing()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines(), [
            "Skipped tests, with the reason:",
            "  HighScoreFile.RefusedCreate: the superuser may create files in any directory (root only)",
            "  web_page: web build switched off (QUENDRAX_WEB=OFF)",
            "Checks skipped inside passing tests, with the reason:",
            "  install_and_package: man is not installed",
        ])

    def test_strict_fails_on_a_reason_that_is_not_a_known_one(self):
        run = self.listing("--strict")
        self.assertEqual(run.returncode, 1)
        self.assertIn("2 skipped for a reason that is not a known one", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
