#!/usr/bin/env python3
"""The players' zip as tools/build-windows.sh makes it: the game, the README, the licence and the manual
as text with CR LF line ends, the game importing only Windows's own libraries; and made again a moment
later from the same sources, the same zip byte for byte. The texts are plain text for a Windows player
(no Markdown, none of the terminal's words), the README shows the game's version and its --help; the
game carries its version, its manifest and its icon as resources.

usage: test_package.py DIR      (DIR: a build directory of the test's own)"""
import os
import re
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
TOOLS = ["x86_64-w64-mingw32-g++", "x86_64-w64-mingw32-strip", "x86_64-w64-mingw32-objdump",
         "x86_64-w64-mingw32-windres", "zip", "groff"]
# The icon's tools: without them the game is built without one.
ICON_TOOLS = ["rsvg-convert", "icotool"]
ENTRIES = ["quendrax/", "quendrax/LICENSE.txt", "quendrax/MANUAL.txt", "quendrax/README.txt",
           "quendrax/quendrax.exe"]

# Markdown a plain-text reader would see as marks: headings, code, bold, links, tables, underlines.
MARKDOWN = [r"^#{1,6} ", r"`", r"\*\*", r"\]\(", r"^\s*\|.*\|\s*$", r"^(=+|-{3,})\s*$"]
# Words of the terminal's build that mean nothing on Windows.
UNIX_WORDS = r"\b(apt-get|sudo|TERM|terminfo|SIGURG|fg|Ctrl-Z|tmux|nohup|locale|LANG|LC_ALL|chmod|play\.sh)\b"


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(\s*quendrax\s+VERSION\s+([0-9.]+)", f.read()).group(1)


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
        for name, text in texts.items():
            for number, line in enumerate(text.decode("utf-8").split("\r\n"), 1):
                with self.subTest(name=name, line=number):
                    self.assertLessEqual(len(line), 80, line)
                    self.assertEqual([p for p in MARKDOWN if re.search(p, line)], [], line)
                    self.assertIsNone(re.search(UNIX_WORDS, line), line)
        # The README says the version and the game's own --help, word for word; the manual is Windows's.
        readme = texts["quendrax/README.txt"].decode("utf-8")
        self.assertTrue(readme.startswith("QUENDRAX %s for Windows\r\n" % project_version()), readme[:80])
        with open(os.path.join(ROOT, "src", "app", "help.txt")) as f:
            for line in f.read().splitlines():
                # A place for what the game says as it runs ({layout} and the like) has Windows's words.
                pattern = "\r\n" + re.sub(r"\\{[a-z]+\\}", ".+", re.escape(line)) + "\r\n"
                self.assertRegex(readme, pattern)
        for words in ("console window", "Ctrl-Break", "read-only attribute", "0xC000013A", "--replay file"):
            self.assertIn(words, manual)
        self.check_resources(os.path.join(DIR, "package", "quendrax", "quendrax.exe"))
        # Windows programs carry a time stamp in their header: none is let in, so the zip is the same.
        time.sleep(1.1)
        self.assertTrue(build() == first, "the zip differs when made again from the same sources")

    def check_resources(self, exe):
        """The game's resources as windres reads them back from the zip's program."""
        run = subprocess.run(["x86_64-w64-mingw32-windres", "-i", exe, "-O", "rc"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        rc = run.stdout
        version = project_version()
        self.assertIn(" FILEVERSION %s, 0" % ", ".join(version.split(".")), rc)
        for name in ("FileVersion", "ProductVersion"):
            self.assertIn('VALUE "%s", "%s"' % (name, version), rc)
        self.assertIn('VALUE "OriginalFilename", "quendrax.exe"', rc)
        self.assertIn("RT_MANIFEST", rc)
        self.assertIn('<activeCodePage xmlns=""http://schemas.microsoft.com/SMI/2019/WindowsSettings"">UTF-8<', rc)
        self.assertIn(">true</longPathAware>", rc)
        if [tool for tool in ICON_TOOLS if not shutil.which(tool)]:
            print("the icon not checked: %s not installed" % ", ".join(ICON_TOOLS))
            return
        self.assertIn("RT_GROUP_ICON", rc)
        self.assertIn("Has 4 elements", rc)


if __name__ == "__main__":
    unittest.main(verbosity=2)
