"""The hall of fame's server as installed and packaged: `cmake --install --component hall` into a
temporary root and run from there, and `cpack -G DEB`, which makes quendrax-hall beside quendrax:
its files, its control, lintian, the systemd unit and its defaults.

usage: test_hall_package.py BUILD SOURCE   (QUENDRAX_HALL_PACKAGED=ON when the server is built)"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "hall"))
import hall  # noqa: E402
from test_install import BUILD, SOURCE, project_version, release_build, render, run, tree  # noqa: E402

UNIT = "lib/systemd/system/quendrax-hall.service"
DEFAULTS = "etc/default/quendrax-hall"
PAGE = "usr/share/quendrax-hall/page"


def web_built():
    """Whether this build makes the page, which the package then holds."""
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        return "QUENDRAX_WEB:BOOL=ON" in f.read()


def unit_settings(path):
    """The unit's settings as (section, key) -> [values], in order."""
    settings, section = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line.strip("[]")
            elif line and not line.startswith("#"):
                key, value = line.split("=", 1)
                settings.setdefault((section, key), []).append(value)
    return settings


def installed_tree():
    """A temporary root with the hall's component installed into /usr in it, as the package lays it out."""
    root = tempfile.mkdtemp(prefix="quendrax-hall-root-")
    result = run(["cmake", "--install", BUILD, "--component", "hall", "--prefix", "/usr", "--strip"],
                 env=dict(os.environ, DESTDIR=root))
    if result.returncode != 0:
        shutil.rmtree(root, ignore_errors=True)
        raise AssertionError("cmake --install --component hall failed:\n" + result.stdout + result.stderr)
    return root


@unittest.skipUnless(os.environ.get("QUENDRAX_HALL_PACKAGED") == "ON", "hall test skipped: quendrax-hall is "
                     "not built (its libraries are missing: tools/deps.sh hall)")
class InstalledHall(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = installed_tree()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_the_files_and_nothing_of_the_game(self):
        files = tree(self.root)
        expected = {"usr/bin/quendrax-hall", "usr/share/man/man1/quendrax-hall.1.gz", UNIT, DEFAULTS,
                    "usr/share/doc/quendrax-hall/copyright", "usr/share/doc/quendrax-hall/changelog.gz",
                    "usr/share/doc/quendrax-hall/hall.md.gz", "usr/share/lintian/overrides/quendrax-hall"}
        page = {f for f in files if f.startswith(PAGE + "/")}
        self.assertEqual(files - page, expected)
        if web_built():
            self.assertIn(PAGE + "/index.html", page)
        else:
            self.assertEqual(page, set(), "no web build, yet a page")
        shown = render(os.path.join(self.root, "usr/share/man/man1/quendrax-hall.1.gz"))
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        self.assertIn("QUENDRAX-HALL(1)", shown.stdout)

    def test_the_installed_server_serves_the_installed_page(self):
        program = os.path.join(self.root, "usr/bin/quendrax-hall")
        folder = tempfile.mkdtemp(prefix="quendrax-hall-db-")
        self.addCleanup(shutil.rmtree, folder, True)
        server = hall.Server(os.path.join(folder, "hall.sqlite"), program=program, installed_page=True,
                             workdir=folder)
        self.addCleanup(server.stop)
        self.assertEqual(server.request("GET", "/healthz")[0], 200)
        status, headers, text, _ = server.request("GET", "/")
        if web_built():
            self.assertEqual(status, 200, text)
            with open(os.path.join(self.root, PAGE, "index.html"), encoding="utf-8") as f:
                self.assertEqual(text, f.read())
            # The page is sent under the policy its build wrote beside it.
            with open(os.path.join(self.root, PAGE, "content-security-policy.txt"), encoding="utf-8") as f:
                self.assertEqual(headers.get("Content-Security-Policy"), f.readline().strip())
        else:
            self.assertEqual(status, 404)
            said = re.search(r"no page at (\S+): / is not served", server.read_log())
            self.assertTrue(said, server.read_log())
            self.assertEqual(os.path.normpath(said.group(1)), os.path.join(self.root, PAGE))

    def test_the_defaults_are_options_the_server_takes(self):
        with open(os.path.join(self.root, DEFAULTS)) as f:
            found = re.search(r'^QUENDRAX_HALL_OPTIONS="([^"]*)"$', f.read(), re.M)
        self.assertTrue(found)
        self.assertIn("--database /var/lib/quendrax-hall/hall.sqlite", found.group(1))
        # The options as the unit splits them, then --help: each is parsed, none acted on.
        result = run([os.path.join(self.root, "usr/bin/quendrax-hall")] + found.group(1).split() + ["--help"])
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_the_unit_runs_the_installed_program_sandboxed(self):
        settings = unit_settings(os.path.join(self.root, UNIT))
        service = {key: values for (section, key), values in settings.items() if section == "Service"}
        program = service["ExecStart"][0].split()[0]
        self.assertEqual(program, "/usr/bin/quendrax-hall")
        self.assertTrue(os.access(os.path.join(self.root, program.lstrip("/")), os.X_OK))
        self.assertEqual(service["EnvironmentFile"], ["-/" + DEFAULTS])
        for key, value in [("DynamicUser", "yes"), ("StateDirectory", "quendrax-hall"),
                           ("WorkingDirectory", "/var/lib/quendrax-hall"), ("ProtectSystem", "strict"),
                           ("ProtectHome", "yes"), ("PrivateTmp", "yes"), ("NoNewPrivileges", "yes"),
                           ("RestrictAddressFamilies", "AF_INET AF_INET6 AF_UNIX"),
                           ("SystemCallFilter", "@system-service"), ("CapabilityBoundingSet", "")]:
            self.assertIn(value, service.get(key, []), key)
        self.assertEqual(settings[("Install", "WantedBy")], ["multi-user.target"])

    @unittest.skipUnless(shutil.which("systemd-analyze"), "systemd-analyze is not installed (systemd)")
    def test_systemd_finds_the_unit_sound_and_its_exposure_low(self):
        unit = "/" + UNIT
        # In the temporary root, whose units are the package's alone: the unit's own errors count,
        # not those of the targets it is ordered after.
        result = run(["systemd-analyze", "verify", "--man=no", "--recursive-errors=no", "--root=" + self.root, unit])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        # systemd's own measure of the sandbox, 0 (none exposed) to 10: at most 2 ("OK").
        result = run(["systemd-analyze", "security", "--offline=yes", "--threshold=20", "--no-pager",
                      "--root=" + self.root, unit])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


@unittest.skipUnless(shutil.which("cpack") and shutil.which("dpkg-deb"), "cpack or dpkg-deb missing")
@unittest.skipUnless(os.environ.get("QUENDRAX_HALL_PACKAGED") == "ON", "hall test skipped: quendrax-hall is "
                     "not built (its libraries are missing: tools/deps.sh hall)")
class HallPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="quendrax-hall-deb-")
        result = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.out],
                     cwd=BUILD)
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        cls.debs = sorted(f for f in os.listdir(cls.out) if f.endswith(".deb"))
        cls.deb = os.path.join(cls.out, "quendrax-hall_%s_%s.deb" % (project_version(), cls.arch()))
        cls.root = tempfile.mkdtemp(prefix="quendrax-hall-deb-tree-")
        if run(["dpkg-deb", "-x", cls.deb, cls.root]).returncode != 0:
            raise AssertionError("dpkg-deb -x failed")

    @staticmethod
    def arch():
        return run(["dpkg", "--print-architecture"]).stdout.strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)
        shutil.rmtree(cls.root, ignore_errors=True)

    def control(self, name):
        return run(["dpkg-deb", "-I", self.deb, name]).stdout

    def test_two_packages_the_game_unchanged(self):
        version, arch = project_version(), self.arch()
        self.assertEqual(self.debs, ["quendrax-hall_%s_%s.deb" % (version, arch), "quendrax_%s_%s.deb" % (version, arch)])
        game = os.path.join(self.out, self.debs[1])
        self.assertEqual(run(["dpkg-deb", "-f", game, "Package", "Section"]).stdout,
                         "Package: quendrax\nSection: games\n")

    def test_control_and_the_maintainer_scripts(self):
        fields = run(["dpkg-deb", "-f", self.deb, "Package", "Section", "Version", "Depends"]).stdout
        self.assertRegex(fields, r"^Package: quendrax-hall\nSection: web\nVersion: %s\n" % re.escape(project_version()))
        for library in ("libc6", "libsqlite3-0", "libpqxx-", "libssl3", "libstdc++6"):
            self.assertIn(library, fields)
        self.assertEqual(self.control("conffiles"), "/" + DEFAULTS + "\n")
        for script in ("postinst", "prerm", "postrm"):
            text = self.control(script)
            self.assertTrue(text.startswith("#!/bin/sh\n"), script)
            checked = subprocess.run(["sh", "-n"], input=text, text=True, capture_output=True)
            self.assertEqual((checked.returncode, checked.stderr), (0, ""), script)
            self.assertIn("quendrax-hall.service", text, script)

    def test_the_package_holds_what_the_install_does(self):
        installed = installed_tree()
        self.addCleanup(shutil.rmtree, installed, True)
        self.assertEqual(tree(self.root), tree(installed))

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_nothing(self):
        # As for the game: every tag down to the pedantic ones, in a build a package is made from.
        if not release_build():
            self.skipTest("not an optimised build without sanitizers")
        result = run(["lintian", "--pedantic", "-E", "-I", "--fail-on", "error,warning,info,pedantic", self.deb])
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
