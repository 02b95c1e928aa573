#!/usr/bin/env python3
"""The documents' check finds each kind of fault in faults.md, and only those, and holds the README to a
line for each document in doc/."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

EXPECTED = [
    "../../doc/missing.md: no such file",
    "tools/nosuch.sh: no such file",
    "tests/golden/*.nothing: no such file",
    "frobnicate --now: unknown command: frobnicate",
    "tools/deps.sh everything: tools/deps.sh has no set everything",
    "make play nosuchtarget: make has no target nosuchtarget",
    "./test.sh -L nosuchlabel: no test has the label nosuchlabel",
    "./build/nosuchprogram: ./build/nosuchprogram is not a program the build makes",
    "tools/nosuch.sh: no such script tools/nosuch.sh",
    "python3 bench/nosuch.py: no such file bench/nosuch.py",
    "python3 tests/golden/check.py build/quendrax-nosuch: build/quendrax-nosuch is not a program the build makes",
    'CMAKE_FLAGS="-DQUENDRAX_WERROR=ON -DQUENDRAX_NOSUCH=ON" ./test.sh: no CMake option QUENDRAX_NOSUCH',
]


class DocumentCheck(unittest.TestCase):
    def test_finds_each_fault_of_the_fixture_and_nothing_else(self):
        run = subprocess.run([sys.executable, os.path.join(HERE, "check.py"), ROOT, "--only",
                              os.path.join(HERE, "faults.md")], stdout=subprocess.PIPE, text=True)
        found = [line.split(": ", 1)[1] for line in run.stdout.splitlines() if line.startswith("tests/docs/faults.md: ")]
        self.assertEqual(found, EXPECTED)
        self.assertEqual(run.returncode, 1)

    def test_the_readme_has_a_line_for_each_document_once_it_exists(self):
        root = tempfile.mkdtemp(prefix="quendrax-docs-test-")
        self.addCleanup(shutil.rmtree, root)
        os.makedirs(os.path.join(root, "doc"))
        os.makedirs(os.path.join(root, "tools"))
        files = {
            "Makefile": "", "tools/deps.sh": "",
            "README.md": "# Game\n\n- [doc/shown.md](doc/shown.md)\n"
                         "<!-- - [doc/later.md](doc/later.md): to come -->\n"
                         "<!-- - [doc/arrived.md](doc/arrived.md): to come -->\n",
            "doc/shown.md": "# Shown\n", "doc/arrived.md": "# Arrived\n", "doc/unnamed.md": "# Unnamed\n",
        }
        for name, text in files.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        run = subprocess.run([sys.executable, os.path.join(HERE, "check.py"), root], stdout=subprocess.PIPE, text=True)
        self.assertEqual(run.stdout.splitlines()[:-1], [
            "README.md: no line for doc/arrived.md",
            "README.md: no line for doc/unnamed.md",
            "README.md: doc/arrived.md exists now: show its line and section, out of the comment",
        ])
        self.assertEqual(run.returncode, 1)


if __name__ == "__main__":
    unittest.main()
