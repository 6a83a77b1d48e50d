#!/usr/bin/env python3
"""Probes of the checks of the texts: each row changes one line of a text in
a copy, runs the check that reads it on the copy, and must see that check
fail with status 1, naming the row's line. The texts as they stand must pass
each check. A row that passes means a rule of readme.py or texts.py has been
loosened.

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
     ["README.md:7", "package/README-linux.txt:7"]),
]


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
        done = subprocess.run(command(path, os.path.join(ROOT, path), folder, programs, []),
                              capture_output=True, text=True)
        stderr += done.stderr
    missing = [at for at in lines if f"{at}]" not in stderr and f"{at}:" not in stderr]
    if missing:
        return f"{wrappers}: no FAIL names {', '.join(missing)}: {stderr.strip()[-300:]}"
    return None


def command(path, text_path, build, programs, emulator):
    """The check that reads the text at PATH, run on TEXT_PATH."""
    if path == "README.md":
        return [sys.executable, os.path.join(HERE, "readme.py"), text_path, build, programs] + emulator
    sources = [os.path.join(ROOT, p) for p in ("package/man/page.in", "package/README-linux.txt",
                                               "package/programs.txt")]
    sources = [text_path if os.path.samefile(s, os.path.join(ROOT, path)) else s for s in sources]
    return [sys.executable, os.path.join(HERE, "texts.py"), build, programs] + sources + ["--"] + emulator


def probe(row, build, programs, emulator, work):
    path, line, old, new = row
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        lines = f.read().split("\n")
    if old not in lines[line - 1]:
        return f"{path}:{line} does not hold {old!r}: the row is out of date"
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    copy = os.path.join(work, f"{line}-{os.path.basename(path)}")
    with open(copy, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    done = subprocess.run(command(path, copy, build, programs, emulator), capture_output=True, text=True)
    named = [l for l in done.stderr.splitlines()
             if l.startswith("FAIL") and re.search(rf"(?:README\.md|{re.escape(os.path.basename(copy))}):{line}\b", l)]
    if done.returncode != 1 or not named:
        return (f"{path}:{line} {old!r} made {new!r}: the check ends with {done.returncode} and names "
                f"{'that line' if named else 'no FAIL at that line'}: {done.stderr.strip()[-300:]}")
    return None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, programs, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    problems = []
    for path in ("README.md", "package/man/page.in"):
        done = subprocess.run(command(path, os.path.join(ROOT, path), build, programs, emulator),
                              capture_output=True, text=True)
        if done.returncode != 0:
            problems.append(f"the check of {path} fails on the texts as they stand: {done.stderr.strip()}")
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(3) as pool:
        problems += [p for p in pool.map(lambda row: probe(row, build, programs, emulator, work), PROBES) if p]
        if not emulator:
            problems += [p for p in pool.map(lambda row: program_probe(row, build, programs, work),
                                             PROGRAM_PROBES) if p]
    for problem in problems:
        print(f"FAIL [text probes]: {problem}", file=sys.stderr)
    if problems:
        return 1
    rows = len(PROBES) + (0 if emulator else len(PROGRAM_PROBES))
    print(f"ok [text probes: {rows} rows, each failed by its check at its line]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
