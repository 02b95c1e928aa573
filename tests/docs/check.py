#!/usr/bin/env python3
"""The documents' own paths and commands: every file that README.md, CONTRIBUTING.md and doc/*.md
name exists, and every command their code blocks show is one the project knows.

    check.py [ROOT] [--only FILE...]

The documents are README.md and every Markdown file it (or one of them) links to, CONTRIBUTING.md
and doc/*.md. A name is a Markdown link to a relative path, or a code span whose first part is one
of the project's folders (`tools/deps.sh`, `tests/golden/*.out`). A command is a line of a code
block (indented, or fenced as sh, bash or without a language): its program is a script or file of
the project, a program the build makes, or one of KNOWN_PROGRAMS; the words after a script of the
project that select something (a make target, a set of tools/deps.sh, a ctest label) must be ones it
has, every QUENDRAX_ option set with -D must be one of the project's, and every argument that names a
file of the project must exist. The README has a line for every doc/*.md. HTML comments are not
shown to a reader, so what they hold is not checked, but for a document the README names in one, a
place kept for a section to come: once that document exists, its line must be shown. Prints each
fault and fails if there is one. --only checks the given files alone, against ROOT's scripts.
"""
import glob
import os
import re
import shlex
import sys

ARGS = sys.argv[1:sys.argv.index("--only")] if "--only" in sys.argv else sys.argv[1:]
ONLY = [os.path.abspath(p) for p in sys.argv[sys.argv.index("--only") + 1:]] if "--only" in sys.argv else None
ROOT = os.path.abspath(ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), "..", ".."))

# Programs a command may start with that are not the project's: Debian's, the shell's.
KNOWN_PROGRAMS = {
    "apt-get", "cat", "cd", "chmod", "chown", "cmake", "cp", "cpack", "createdb", "createuser", "ctest", "curl",
    "dpkg", "dpkg-deb",
    "emcmake", "env", "export", "fg", "firefox", "git", "hash", "kill", "lintian", "ln", "ls", "make",
    "man", "mkdir", "node", "od", "python3", "rm", "sudo", "taskset", "tmux", "unzip", "usermod",
    "systemctl", "wine", "wineboot", "zip",
}
# Programs that run the command after their own options.
WRAPPERS = {"sudo", "env", "taskset"}
# The project's folders: a code span or an argument starting with one of them names a file.
FOLDERS = ("src/", "tools/", "tests/", "bench/", "web/", "doc/", ".ci/")
BUILD_DIR = re.compile(r"^(\./)?build[^/]*/")

faults = []
checked = {"names": 0, "commands": 0}


def read(path):
    with open(path, encoding="utf-8") as f:
        return re.sub(r"<!--.*?-->", "", f.read(), flags=re.S)


def rel(path):
    return os.path.relpath(path, ROOT)


def exists(path):
    return bool(glob.glob(path)) if any(c in path for c in "*?[") else os.path.exists(path)


def cmake_files():
    """The project's own CMake files: build directories (any folder holding a CMakeCache.txt, which
    may hold a Wine prefix with a link to the root of the file system) and links are not entered."""
    found = []
    for folder, subfolders, files in os.walk(ROOT):
        subfolders[:] = [d for d in subfolders if d != ".git" and not os.path.islink(os.path.join(folder, d))
                         and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))]
        found += [os.path.join(folder, f) for f in files if f == "CMakeLists.txt" or f.endswith(".cmake")]
    return sorted(found)


def targets():
    """The programs the build makes, by the names of their CMake targets."""
    names = set()
    for path in cmake_files():
        if os.path.basename(path) != "CMakeLists.txt":
            continue
        names.update(re.findall(r"add_executable\(\s*([\w.-]+)", read(path)))
    return names


def labels():
    """Every ctest label the project's CMake files give."""
    found = set()
    for path in cmake_files():
        found.update(re.findall(r"LABELS\s+([\w-]+)", read(path)))
    return found


def options():
    """The project's CMake options and cache settings."""
    found = set()
    for path in cmake_files():
        text = read(path)
        found.update(re.findall(r"option\(\s*(QUENDRAX_\w+)", text))
        found.update(re.findall(r"set\(\s*(QUENDRAX_\w+)[^)]*\bCACHE\b", text))
    return found


def make_targets():
    return set(re.findall(r"(?m)^([\w-]+):", read(os.path.join(ROOT, "Makefile"))))


def deps_groups():
    text = read(os.path.join(ROOT, "tools", "deps.sh"))
    return set(re.findall(r"(?m)^\s+([a-z]+)\)", text))


def documents():
    """README.md, the Markdown files it links to (and they link to), CONTRIBUTING.md and doc/*.md."""
    found, queue = [], [os.path.join(ROOT, "README.md"), os.path.join(ROOT, "CONTRIBUTING.md")]
    queue += sorted(glob.glob(os.path.join(ROOT, "doc", "*.md")))
    while queue:
        path = os.path.normpath(queue.pop(0))
        if path in found or not os.path.exists(path):
            continue
        found.append(path)
        for link in re.findall(r"\]\(([^)#\s]+\.md)(?:#[^)]*)?\)", read(path)):
            if "://" not in link:
                queue.append(os.path.join(os.path.dirname(path), link))
    return found


def check_readme_lists_the_documents():
    """The README has a line for every document in doc/; a document it names only in a comment, kept
    for one to come, has its line shown once the document exists."""
    path = os.path.join(ROOT, "README.md")
    with open(path, encoding="utf-8") as f:
        whole = f.read()
    shown = set(os.path.normpath(link) for link in re.findall(r"\]\((doc/[^)#\s]+)", read(path)))
    for doc in sorted(glob.glob(os.path.join(ROOT, "doc", "*.md"))):
        if rel(doc) not in shown:
            faults.append("README.md: no line for %s" % rel(doc))
    waiting = set()
    for comment in re.findall(r"<!--(.*?)-->", whole, flags=re.S):
        waiting.update(os.path.normpath(link) for link in re.findall(r"\]\((doc/[^)#\s]+)", comment))
    for link in sorted(waiting - shown):
        if os.path.exists(os.path.join(ROOT, link)):
            faults.append("README.md: %s exists now: show its line and section, out of the comment" % link)


def check_names(doc, text):
    for link in re.findall(r"\]\(([^)\s]+)\)", text):
        if "://" in link or link.startswith("#") or link.startswith("mailto:"):
            continue
        path = link.split("#")[0]
        checked["names"] += 1
        if not exists(os.path.join(os.path.dirname(doc), path)):
            faults.append("%s: %s: no such file" % (rel(doc), path))
    for span in re.findall(r"`([^`\n]+)`", text):
        if span.startswith(FOLDERS) and not re.search(r"[\s<>$]", span):
            checked["names"] += 1
            if not exists(os.path.join(ROOT, span)):
                faults.append("%s: %s: no such file" % (rel(doc), span))


def code_lines(text):
    """The command lines of the code blocks: indented ones (after a blank line, outside a list), and
    fenced ones in sh, bash or no language."""
    fence, lines, blank, in_list, in_block = None, [], True, False, False
    for line in text.splitlines():
        match = re.match(r"^\s*```(\w*)", line)
        if match:
            fence = None if fence is not None else match.group(1)
            continue
        if fence is not None:
            if fence in ("", "sh", "bash", "console", "shell"):
                lines.append(line)
            continue
        if not line.strip():
            blank = True
            continue
        if line.startswith("    ") and (in_block or (blank and not in_list)):
            lines.append(line)
            in_block = True
        else:
            in_block = False
            if re.match(r"^\s*([-*+]|\d+\.)\s", line):
                in_list = True
            elif not line.startswith(" "):
                in_list = False
        blank = False
    return lines


def check_command(doc, words, known):
    while words and re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0]):
        words = words[1:]
    if not words:
        return
    program, args = words[0], words[1:]
    checked["commands"] += 1
    where = "%s: %s" % (rel(doc), " ".join(words))
    if program in WRAPPERS:
        rest = [w for w in args if not w.startswith("-") and not re.match(r"^[\d,]+$", w) and "=" not in w]
        if rest:
            check_command(doc, args[args.index(rest[0]):], known)
        return
    if "/" in program:
        if BUILD_DIR.match(program):
            if os.path.basename(program) not in known["targets"]:
                faults.append("%s: %s is not a program the build makes" % (where, program))
        elif not os.path.exists(os.path.join(ROOT, program)):
            faults.append("%s: no such script %s" % (where, program))
    elif program not in KNOWN_PROGRAMS and program not in known["targets"]:
        faults.append("%s: unknown command: %s" % (where, program))
    # What the project's scripts are asked to select.
    name = program.lstrip("./")
    if name == "make":
        for word in args:
            if not word.startswith("-") and "=" not in word and word not in known["make"]:
                faults.append("%s: make has no target %s" % (where, word))
    if name == "tools/deps.sh" and args and args[0] not in known["groups"]:
        faults.append("%s: tools/deps.sh has no set %s" % (where, args[0]))
    if name in ("test.sh", "ctest"):
        for flag, value in zip(args, args[1:]):
            if flag in ("-L", "-LE"):
                for label in re.split(r"[|]", value.strip("'\"")):
                    if not any(re.search(label, known_label) for known_label in known["labels"]):
                        faults.append("%s: no test has the label %s" % (where, label))
    for word in args:
        if BUILD_DIR.match(word) and "." not in os.path.basename(word) and os.path.basename(word):
            if os.path.basename(word) not in known["targets"]:
                faults.append("%s: %s is not a program the build makes" % (where, word))
        if word.startswith(FOLDERS) and not re.search(r"[<>$]", word) and not exists(os.path.join(ROOT, word)):
            faults.append("%s: no such file %s" % (where, word))


def check_commands(doc, text, known):
    for line in code_lines(text):
        line = re.sub(r"(^|\s)#.*$", "", line).strip()
        if not line:
            continue
        try:
            words = shlex.split(line)
        except ValueError as error:
            faults.append("%s: %s: %s" % (rel(doc), line, error))
            continue
        for option in re.findall(r"-D(QUENDRAX_\w+)=", line):
            if option not in known["options"]:
                faults.append("%s: %s: no CMake option %s" % (rel(doc), line, option))
        command = []
        for word in words + [";"]:
            if word in ("&&", "||", ";", "|"):
                check_command(doc, command, known)
                command = []
            else:
                command.append(word)


def main():
    known = {"targets": targets(), "labels": labels(), "make": make_targets(), "groups": deps_groups(),
             "options": options()}
    docs = ONLY if ONLY is not None else documents()
    if ONLY is None:
        check_readme_lists_the_documents()
    for doc in docs:
        text = read(doc)
        check_names(doc, text)
        check_commands(doc, text, known)
    for fault in faults:
        print(fault)
    print("%d documents: %d names of files and %d commands checked, %d faults"
          % (len(docs), checked["names"], checked["commands"], len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
