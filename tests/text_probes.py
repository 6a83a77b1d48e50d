#!/usr/bin/env python3
"""Probes of the checks of the texts: each row changes one line of a text in
a copy of the tree, runs the check that reads it on the copy, and must see
that check fail with status 1, naming the row's line. The texts as they
stand must pass each check. A row that passes means a rule of readme.py or
texts.py has been loosened. The probe of a row is itself held by the rows of
REJECTED, each a change that it must not take as failed at its line.

  text_probes.py BUILD_DIR PROGRAMS [EMULATOR ...]
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")

# The probes: the text, its line, the words there and what they become. Each
# row breaks one rule of readme.py or texts.py.
PROBES = [
    ("README.md", 3, "Six small", "Seven small"),                  # the count of the programs
    ("README.md", 5, "32-bit signed", "64-bit signed"),            # the programs' width
    ("README.md", 6, "leaves 32 bits", "leaves 31 bits"),          # the programs' width again
    ("README.md", 11, "(armhf and armel)", "(armhf)"),             # the processors' Debian names
    ("README.md", 11, "64-bit ARM,", "64-bit ARM64,"),             # the processors' names
    ("README.md", 12, "the 32-bit", "the 64-bit"),                 # the Windows programs' width
    ("README.md", 18, "Two commands", "Three commands"),           # the count of the commands
    ("README.md", 20, "Ubuntu 23.04", "Ubuntu 22.04"),             # the oldest Ubuntu that builds it
    ("README.md", 25, "cmake --preset default", "cmake --preset sanitize"),  # the preset the build builds
    ("README.md", 25, "--build --preset run", "--build --preset all"),     # a preset of no kind
    ("README.md", 28, "The second command", "The third command"),  # the ordinal of a command
    ("README.md", 33, "--preset test", "--preset sanitize"),       # the command .ci/run runs first
    ("README.md", 36, "build/default/", "build/release/"),         # the programs' folder
    ("README.md", 44, "838,457,136", "83,8457,136"),               # a number's groups of three
    ("README.md", 46, "the second after", "the third after"),      # an ordinal of the results
    ("README.md", 85, "native `%`", "native `/`"),                 # the operator the code uses
    ("README.md", 101, "write error: No", "write error: Nope"),    # a failed write's message
    ("README.md", 129, "four kinds", "five kinds"),                # the count of the kinds
    ("README.md", 7, "result twice", "result once"),               # a number word no rule reads
    ("README.md", 9, "status 0", "status 1"),                      # the exit status
    ("README.md", 10, "Debian 12 or 13", "Debian 11 or 13"),       # the releases, by docs/builds.md
    ("README.md", 16, "Debian 13", "Debian 14"),                   # the release after them
    ("README.md", 20, "Debian 12", "Debian 11"),                   # the oldest release that builds it
    ("README.md", 44, "(31 calls)", "(32 calls)"),                 # a count, by claims.py
    ("README.md", 47, " ***** ", " **** "),                        # a quote of a text it holds
    ("README.md", 55, "Two empty", "Three empty"),                 # the empty lines first
    ("README.md", 61, " 5 ^ 77", "5 ^ 77"),                        # an example's line
    ("README.md", 102, "status 1", "status 2"),                    # a failed write's status
    ("README.md", 103, "SIGPIPE", "SIGTERM"),                      # the signal of a reader gone
    ("README.md", 131, "1. rows", "5. rows"),                      # the numbering of the kinds
    ("README.md", 134, "64-bit", "128-bit"),                       # the unit tests' width
    ("README.md", 135, "2^31", "2^30"),                            # the programs' bound
    ("README.md", 140, "64-bit RISC-V", "32-bit RISC-V"),          # the processors of the passes
    ("README.md", 141, "one file per", "two files per"),           # a number word no rule reads
    ("README.md", 147, "32-bit", "64-bit"),                        # the 32-bit Linux build
    ("package/man/page.in", 1, "@MAN_TITLE@ 1", "@MAN_TITLE@ 8"),  # the manual's section
    ("package/man/page.in", 24, "0, or 1 when", "0, or 2 when"),   # the page's exit statuses
    ("package/man/page.in", 33, "status 1.", "status 2."),         # the diagnostic's status
    ("package/man/page.in", 16, "line end", "line end, SIGINT"),   # a signal no rule reads
    ("package/README-linux.txt", 7, "result twice", "result once"),
    ("package/README-linux.txt", 32, '"man mulmod"', '"man mulmodx"'),  # a page of no program
    ("package/man/page.in", 24, "0, or 1 when", "1, or 1 when"),   # the page's status of a run
    ("package/statements.txt", 35, "fits in 32 bits", "fits in 31 bits"),  # the width
    ("package/statements.txt", 39, "exit status 0", "exit status 1"),      # a status
    ("package/statements.txt", 51, "bin/mulmod", "bin/mulmodx"),           # a program's path
    ("package/statements.txt", 66, "No space", "No room"),                 # a quote of a message
    ("package/statements.txt", 81, "by SIGPIPE", "by SIGTERM"),            # a signal by its cause
    ("package/statements.txt", 82, "by SIGXFSZ", "by SIGTERM"),            # the second cause
    ("package/statements.txt", 98, '" ***** "', '" **** "'),               # a text a program holds
    ("package/programs.txt", 10, "(31 calls)", "(32 calls)"),              # a count, by claims.py
    ("package/programs.txt", 10, "adding the first", "adding the second"),  # the factor added
    ("package/programs.txt", 37, "ten decimal", "nine decimal"),           # a number word
]

# Changes that the probe of a row must not take as failed at their line:
# one that the checks pass, and one that they fail at another line.
REJECTED = [
    ("README.md", 3, "programs. Each", "programs.  Each"),
    ("README.md", 10, "Debian 12 or 13", "Debian 12.5 or 13"),
]

# The probes of the programs: some programs' runs changed by a shell wrapper
# (the others as built), which the checks must fail at each line named. They
# break what the rules hold of every program, not of one. A wrapper needs
# no emulator, so these rows run in a native build alone.
PROGRAM_PROBES = [
    # fibmod ends with status 3 where it would end with 0.
    ({"fibmod": '"$0.real" "$@"; s=$?; [ $s -eq 0 ] && exit 3; exit $s'},
     ["README.md:9", "package/statements.txt:39"]),
    # fibmod ignores SIGPIPE, so that a reader gone ends it with status 1.
    ({"fibmod": "trap '' PIPE; exec \"$0.real\" \"$@\""}, ["README.md:103", "package/statements.txt:81"]),
    # powmod_rtl and digitmod print their first line alone, so that most
    # programs no longer print their result twice.
    ({"powmod_rtl": '"$0.real" "$@" | head -n 1', "digitmod": '"$0.real" "$@" | head -n 1'},
     ["README.md:7", "package/README-linux.txt:7", "package/programs.txt:27"]),
    # mulmod prints its first result alone.
    ({"mulmod": '"$0.real" "$@" | awk \'{ print $1 }\''}, ["README.md:46", "package/programs.txt:12"]),
    # powmod_ltr ends its output with a line end.
    ({"powmod_ltr": '"$0.real" "$@"; s=$?; [ $s -eq 0 ] && echo; exit $s'}, ["README.md:56"]),
    # fibmod reads the rest of its input after it ends, so that it takes
    # more than one character.
    ({"fibmod": '"$0.real" "$@"; s=$?; cat >/dev/null; exit $s'},
     ["README.md:8", "package/statements.txt:14", "package/statements.txt:19"]),
    # fibmod writes a second line where a write fails.
    ({"fibmod": '"$0.real" "$@"; s=$?; [ $s -ne 0 ] && echo more >&2; exit $s'},
     ["README.md:101", "package/statements.txt:61", "package/statements.txt:65"]),
]


def mirror(work, path=None, text=None):
    """A copy of the tree under WORK: each entry a link to the tree's own,
    but tests/ and the folders down to PATH, which are folders of links, and
    PATH itself, which holds TEXT. The checks, run from the copy's tests/,
    read the copy as their tree."""
    root = tempfile.mkdtemp(dir=work)
    real = [os.path.join("tests")] + ([os.path.dirname(path)] if path and os.path.dirname(path) else [])
    folders = {os.path.join(*parts[:k]) for p in real for parts in [p.split(os.sep)] for k in range(1, len(parts) + 1)}

    def fill(folder):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for entry in os.listdir(os.path.join(ROOT, folder)):
            inside = os.path.normpath(os.path.join(folder, entry))
            if inside in folders:
                fill(inside)
            elif inside != path:
                os.symlink(os.path.abspath(os.path.join(ROOT, inside)), os.path.join(root, inside))

    fill(".")
    if path:
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    return root


def program_probe(row, build, programs, work):
    wrappers, lines = row
    folder = tempfile.mkdtemp(dir=work)
    for name in programs.split(","):
        os.symlink(os.path.abspath(os.path.join(build, name)), os.path.join(folder, name))
    for program, body in wrappers.items():
        os.rename(os.path.join(folder, program), os.path.join(folder, program + ".real"))
        with open(os.path.join(folder, program), "w") as f:
            f.write(f"#!/bin/sh\n{body}\n")
        os.chmod(os.path.join(folder, program), 0o755)
    stderr = ""
    for path in ("README.md", "package/man/page.in"):
        done = subprocess.run(command(path, ROOT, folder, programs, []), capture_output=True, text=True)
        stderr += done.stderr
    missing = [at for at in lines if f"{at}]" not in stderr and f"{at}:" not in stderr]
    if missing:
        return f"{wrappers}: no FAIL names {', '.join(missing)}: {stderr.strip()[-300:]}"
    return None


def command(path, root, build, programs, emulator):
    """The check that reads the text at PATH, run on the tree at ROOT."""
    tests = os.path.join(root, "tests")
    if path == "README.md":
        return [sys.executable, os.path.join(tests, "readme.py"), os.path.join(root, path), build, programs] + emulator
    sources = [os.path.join(root, p) for p in ("package/man/page.in", "package/README-linux.txt",
                                               "package/programs.txt")]
    return [sys.executable, os.path.join(tests, "texts.py"), build, programs] + sources + ["--"] + emulator


def probe(row, build, programs, emulator, work):
    path, line, old, new = row
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        lines = f.read().split("\n")
    if old not in lines[line - 1]:
        return f"{path}:{line} does not hold {old!r}: the row is out of date"
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    root = mirror(work, path, "\n".join(lines))
    # The check that reads PATH: readme.py for README.md, texts.py for the
    # package's texts, which it names from the top of the tree.
    checked = "README.md" if path == "README.md" else "package/man/page.in"
    done = subprocess.run(command(checked, root, build, programs, emulator), capture_output=True, text=True)
    named = [l for l in done.stderr.splitlines()
             if l.startswith("FAIL") and re.search(rf"{re.escape(path)}:{line}\b", l)]
    # A check that breaks down (a traceback) has found nothing, whatever it printed before.
    broke = "Traceback (most recent call last)" in done.stderr
    if done.returncode != 1 or not named or broke:
        return (f"{path}:{line} {old!r} made {new!r}: the check ends with {done.returncode}"
                f"{', broken down,' if broke else ''} and names "
                f"{'that line' if named else 'no FAIL at that line'}: {done.stderr.strip()[-300:]}")
    return None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, programs, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    problems = []
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(3) as pool:
        # The texts as they stand pass, in the tree and in its copy.
        for root in (ROOT, mirror(work)):
            for path in ("README.md", "package/man/page.in"):
                done = subprocess.run(command(path, root, build, programs, emulator), capture_output=True, text=True)
                if done.returncode != 0:
                    problems.append(f"the check of {path} fails on the texts as they stand: {done.stderr.strip()}")
        problems += [p for p in pool.map(lambda row: probe(row, build, programs, emulator, work), PROBES) if p]
        problems += [f"the probe of a row takes {row} as failed at its line"
                     for row, p in zip(REJECTED, pool.map(lambda row: probe(row, build, programs, emulator, work),
                                                          REJECTED)) if p is None]
        if not emulator:
            problems += [p for p in pool.map(lambda row: program_probe(row, build, programs, work),
                                             PROGRAM_PROBES) if p]
    for problem in problems:
        print(f"FAIL [text probes]: {problem}", file=sys.stderr)
    if problems:
        return 1
    rows = len(PROBES) + (0 if emulator else len(PROGRAM_PROBES))
    print(f"ok [text probes: {rows} rows, each failed by its check at its line, "
          f"and {len(REJECTED)} changes it must not take]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
