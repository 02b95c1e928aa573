"""Install tree, manual page and Debian package: what `cmake --install` and `cpack -G DEB` produce."""
import gzip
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


def changelog_version(text):
    """The version of the newest entry of a Debian changelog."""
    match = re.match(r"quendrax \(([^)]+)\) \S+; urgency=\S+\n", text)
    return match.group(1) if match else None


def static_cxx_runtime():
    """Whether this build links the C++ runtime into the game."""
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        cache = f.read()
    return ("QUENDRAX_STATIC_CXX_RUNTIME:BOOL=ON" in cache
            and "QUENDRAX_SANITIZE:BOOL=ON" not in cache)


def release_build():
    """Whether this build is what a package is made from: optimised, hardened, no sanitizers."""
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        cache = f.read()
    return (os.environ.get("QUENDRAX_BUILD_TYPE") in ("Release", "RelWithDebInfo", "MinSizeRel")
            and "QUENDRAX_SANITIZE:BOOL=ON" not in cache and "QUENDRAX_HARDEN:BOOL=OFF" not in cache)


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

    def test_game_manual_page_and_licence_only(self):
        result = run(["cmake", "--install", BUILD, "--prefix", self.prefix])
        self.assertEqual(result.returncode, 0, result.stderr)
        files = tree(self.prefix)
        manpages = [f for f in files if f.startswith("share/man/man6/quendrax.6")]
        self.assertEqual(len(manpages), 1, files)
        self.assertIn(manpages[0], ("share/man/man6/quendrax.6", "share/man/man6/quendrax.6.gz"))
        changelogs = [f for f in files if f.startswith("share/doc/quendrax/changelog")]
        self.assertEqual(len(changelogs), 1, files)
        self.assertEqual(files, {"games/quendrax", manpages[0], "share/doc/quendrax/copyright",
                                 changelogs[0]})
        self.assertTrue(os.access(os.path.join(self.prefix, "games/quendrax"), os.X_OK))
        if shutil.which("man"):
            shown = render(os.path.join(self.prefix, manpages[0]))
            self.assertEqual((shown.returncode, shown.stderr), (0, ""))
            self.assertIn("QUENDRAX(6)", shown.stdout)

    def test_uninstall_removes_what_install_put_in_place(self):
        keep = os.path.join(self.prefix, "games", "other-game")
        os.makedirs(os.path.dirname(keep))
        with open(keep, "w") as f:
            f.write("not ours")
        result = run(["cmake", "--install", BUILD, "--prefix", self.prefix])
        self.assertEqual(result.returncode, 0, result.stderr)
        result = run(["cmake", "--build", BUILD, "--target", "uninstall"])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(tree(self.prefix), {"games/other-game"})
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "share/doc/quendrax")))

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
        # The game's package; the server's beside it is tested in test_hall_package.py.
        debs = [f for f in os.listdir(cls.out) if f.startswith("quendrax_") and f.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError("expected one package of the game, found %r" % debs)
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
        self.assertTrue(self.field("Maintainer"))
        self.assertTrue(self.field("Description"))

    def test_depends_come_from_the_linked_libraries(self):
        depends = self.field("Depends")
        # dpkg-shlibdeps gives each library the version its symbols need.
        self.assertRegex(depends, r"libc6 \(>= 2\.\d+\)")
        self.assertRegex(depends, r"libncursesw6 \(>= [0-9.]+\)")
        if static_cxx_runtime():
            self.assertNotIn("libstdc++6", depends)
            self.assertNotIn("libgcc-s1", depends)

    def test_changelog_names_this_version(self):
        extract = tempfile.mkdtemp(prefix="quendrax-deb-tree-")
        self.addCleanup(shutil.rmtree, extract, ignore_errors=True)
        result = run(["dpkg-deb", "-x", self.deb, extract])
        self.assertEqual(result.returncode, 0, result.stderr)
        with gzip.open(os.path.join(extract, "usr/share/doc/quendrax/changelog.gz"), "rt") as f:
            self.assertEqual(changelog_version(f.read()), project_version())
        with open(os.path.join(extract, "usr/share/doc/quendrax/copyright")) as f:
            self.assertRegex(f.readline(), r"^Format: https://www\.debian\.org/doc/packaging-manuals/"
                                           r"copyright-format/1\.0/?$")

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_nothing(self):
        # Every tag, down to the informational and pedantic ones; a sanitizer or debug build is
        # not what a package is made from, so its hardening tags are expected there.
        if not release_build():
            self.skipTest("not an optimised build without sanitizers")
        result = run(["lintian", "--pedantic", "-E", "-I", "--fail-on", "error,warning,info,pedantic",
                      self.deb])
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
