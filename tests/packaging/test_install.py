"""Install tree, manual page and Debian package: what `cmake --install` and `cpack -G DEB` produce."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
SOURCE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..")
MANPAGE = os.path.join(SOURCE, "doc", "quendrax.6")


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def render(path):
    """The page as man shows it at 80 columns, with groff's warnings turned on."""
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    return run(["man", "--warnings", "-l", path], env=env)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        match = re.search(r"project\(\s*quendrax\s+VERSION\s+([0-9.]+)", f.read())
    return match.group(1)


def tree(root):
    found = set()
    for dirpath, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(dirpath, name), root))
    return found


class ManualPage(unittest.TestCase):
    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_renders_without_warnings(self):
        result = render(MANPAGE)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        for heading in ("QUENDRAX(6)", "NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "FILES",
                        "ENVIRONMENT", "EXIT STATUS"):
            self.assertIn(heading, result.stdout)
        self.assertIn("save.dat", result.stdout)

    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_groff_finds_nothing_to_warn_about(self):
        result = run(["groff", "-man", "-ww", "-z", MANPAGE])
        self.assertEqual((result.returncode, result.stderr), (0, ""))


class InstallTree(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="quendrax-install-")
        self.addCleanup(shutil.rmtree, self.prefix, ignore_errors=True)

    def test_game_and_manual_page_only(self):
        result = run(["cmake", "--install", BUILD, "--prefix", self.prefix])
        self.assertEqual(result.returncode, 0, result.stderr)
        files = tree(self.prefix)
        manpages = [f for f in files if f.startswith("share/man/man6/quendrax.6")]
        self.assertEqual(len(manpages), 1, files)
        self.assertIn(manpages[0], ("share/man/man6/quendrax.6", "share/man/man6/quendrax.6.gz"))
        self.assertEqual(files, {"games/quendrax", manpages[0]})
        self.assertTrue(os.access(os.path.join(self.prefix, "games/quendrax"), os.X_OK))
        if shutil.which("man"):
            shown = render(os.path.join(self.prefix, manpages[0]))
            self.assertEqual((shown.returncode, shown.stderr), (0, ""))
            self.assertIn("QUENDRAX(6)", shown.stdout)

    def test_destdir_is_honoured(self):
        env = dict(os.environ, DESTDIR=self.prefix)
        result = run(["cmake", "--install", BUILD, "--prefix", "/usr"], env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("usr/games/quendrax", tree(self.prefix))


@unittest.skipUnless(shutil.which("cpack") and shutil.which("dpkg-deb"), "cpack or dpkg-deb missing")
class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="quendrax-deb-")
        result = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                      "-B", cls.out], cwd=BUILD)
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        debs = [f for f in os.listdir(cls.out) if f.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError("expected one package, found %r" % debs)
        cls.deb = os.path.join(cls.out, debs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_contents(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout
        paths = {line.split()[-1].lstrip(".") for line in listing.splitlines() if line.strip()}
        self.assertIn("/usr/games/quendrax", paths)
        self.assertTrue(any(re.fullmatch(r"/usr/share/man/man6/quendrax\.6(\.gz)?", p) for p in paths),
                        paths)
        self.assertFalse([p for p in paths if "quendrax-sim" in p or "test" in p], paths)

    def test_control(self):
        self.assertEqual(self.field("Package"), "quendrax")
        self.assertEqual(self.field("Section"), "games")
        self.assertEqual(self.field("Priority"), "optional")
        self.assertEqual(self.field("Version"), project_version())
        self.assertRegex(self.field("Depends"), r"libncursesw6|libtinfo6")
        self.assertTrue(self.field("Maintainer"))
        self.assertTrue(self.field("Description"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
