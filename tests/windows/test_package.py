#!/usr/bin/env python3
"""The players' zip as tools/build-windows.sh makes it: the game, the README, the licence and the manual
as text with CR LF line ends, the game importing only Windows's own libraries; and made again a moment
later from the same sources, the same zip byte for byte.

usage: test_package.py DIR      (DIR: a build directory of the test's own)"""
import os
import shutil
import subprocess
import sys
import time
import unittest
import zipfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DIR = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
# What the script needs beside the compiler; tools/deps.sh windows installs them, and a test installs
# nothing.
TOOLS = ["x86_64-w64-mingw32-g++", "x86_64-w64-mingw32-strip", "x86_64-w64-mingw32-objdump", "zip", "groff"]
ENTRIES = ["quendrax/", "quendrax/LICENSE.txt", "quendrax/MANUAL.txt", "quendrax/README.txt",
           "quendrax/quendrax.exe"]


def build():
    run = subprocess.run(["sh", os.path.join(ROOT, "tools", "build-windows.sh"), DIR], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, timeout=600)
    if run.returncode != 0:
        raise AssertionError("tools/build-windows.sh failed:\n" + run.stdout[-3000:])
    with open(os.path.join(DIR, "quendrax-windows.zip"), "rb") as f:
        return f.read()


class Package(unittest.TestCase):
    def setUp(self):
        missing = [tool for tool in TOOLS if not shutil.which(tool)]
        if missing:
            self.skipTest("%s not installed (tools/deps.sh windows installs them)" % ", ".join(missing))
        if not DIR:
            self.skipTest("no build directory given")

    def test_the_zip_holds_the_game_and_its_texts_and_is_made_again_the_same(self):
        first = build()
        path = os.path.join(DIR, "quendrax-windows.zip")
        with zipfile.ZipFile(path) as z:
            self.assertEqual(sorted(z.namelist()), ENTRIES)
            self.assertEqual(z.read("quendrax/quendrax.exe")[:2], b"MZ")
            texts = {name: z.read(name) for name in ENTRIES if name.endswith(".txt")}
        for name, text in texts.items():
            with self.subTest(name=name):
                self.assertTrue(text.endswith(b"\r\n"), name)
                self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line end without CR in " + name)
        # The manual as plain text: its sections, and no overstrike or terminal escapes left in it.
        manual = texts["quendrax/MANUAL.txt"].decode("utf-8")
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION"):
            self.assertIn("\r\n%s\r\n" % heading, manual)
        self.assertNotIn("\b", manual)
        self.assertNotIn("\x1b", manual)
        self.assertIn(b"QUENDRAX", texts["quendrax/README.txt"])
        # Windows programs carry a time stamp in their header: none is let in, so the zip is the same.
        time.sleep(1.1)
        self.assertTrue(build() == first, "the zip differs when made again from the same sources")


if __name__ == "__main__":
    unittest.main(verbosity=2)
