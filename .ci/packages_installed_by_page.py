#!/usr/bin/env python3
# Every Debian package that a package workflow or a package check asks for,
# where it lacks a tool, is installed by docs/packages.md's install lines or
# by the README's test command, which that page builds on. Debian's essential
# packages are always there.
import re, subprocess, sys

asking = ["cmake/mingw-w64-i686.cmake", "cmake/debian.cmake", "cmake/reproducible.cmake",
          "cmake/wine-run.sh", "tests/package.sh"]
asked = {}
for path in asking:
    text = open(path).read()
    names = []
    for line in re.findall(r"apt-get install -y ([^\"$\n]+)", text):
        names += [word for word in line.split() if not word.startswith("-")]
    # package.sh: "need COMMAND PACKAGE"
    names += re.findall(r"^\s*need [a-z0-9-]+ ([a-z0-9.+:-]+)\s*(?:#.*)?$", text, re.M)
    for name in names:
        asked.setdefault(name.strip("'\""), path)
if not asked:
    sys.exit("no package read from " + ", ".join(asking))


def installed(path, pattern):
    lines = [line for line in open(path).read().splitlines() if re.search(pattern, line)]
    if not lines:
        sys.exit(f"no install line read from {path}")
    found = set()
    for line in lines:
        for command in line.split("&&"):
            words = command.split("#")[0].split()
            if words[:3] == ["apt-get", "install", "-y"]:
                found.update(words[3:])
    return found


page = installed("docs/packages.md", r"^(apt-get|dpkg) ")
readme = installed("README.md", r"cmake --workflow --preset test$")
def essential(name):
    shown = subprocess.run(["dpkg-query", "-W", "-f=${Essential}", name], capture_output=True, text=True)
    return shown.stdout == "yes"


missing = [f"{name} (asked for by {path})" for name, path in asked.items()
           if name not in page | readme and not essential(name)]
if missing:
    sys.exit("docs/packages.md installs none of: " + "; ".join(missing))
