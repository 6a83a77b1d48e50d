#!/usr/bin/env python3
"""Probes of the checks of the texts: each row changes one line of a text in
a copy of the tree, runs the check that reads it on the copy, and must see
that check fail with status 1, naming the row's line. A row that passes
means a rule of readme.py or texts.py has been loosened. The probe of a row
is itself held by the rejected rows, each a change that it must not take as
failed at its line.

  text_probes.py BUILD_DIR PROGRAMS stand [EMULATOR ...]
  text_probes.py BUILD_DIR PROGRAMS fails|rejected NAME TEXT WORDS OLD NEW [EMULATOR ...]

"stand" checks that the texts as they stand pass each check, and runs the
probes of the programs (PROGRAM_PROBES). The others run one row of the
table below, as tests/texts.cmake gives it.
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")

# The probes, read by tests/texts.cmake (their form is in
# tests/probe_table.cmake): each row gives its name; whether its change must
# be failed by its check at its line (fails) or must not be taken as so
# failed (rejected, a change that the checks pass or fail at another line);
# the text; the words that find its line ("-" where they are the words to
# change, and otherwise for words found on more than one line); the words
# to change and what they become; and what the row breaks. A row finds its
# line by its words, so that lines put in or taken out above it change
# nothing.
#   PROBE readme-programs-count              | fails    | README.md                | programs build for Linux | programs build | programs and one more build | their count
#   PROBE readme-programs-width              | fails    | README.md                | - | 32-bit signed | 64-bit signed | the programs' width
#   PROBE readme-programs-width-again        | fails    | README.md                | - | leaves 32 bits | leaves 31 bits | the programs' width again
#   PROBE readme-processors-debian-names     | fails    | README.md                | ships (x86-64 | (armhf and armel) | (armhf) | the processors' Debian names
#   PROBE readme-processors-names            | fails    | README.md                | ships (x86-64 | 64-bit ARM, | 64-bit ARM64, | the processors' names
#   PROBE readme-windows-programs-width      | fails    | README.md                | - | the 32-bit | the 64-bit | the Windows programs' width
#   PROBE readme-count-commands              | fails    | README.md                | - | Two commands | Three commands | the count of the commands
#   PROBE readme-oldest-ubuntu-builds        | fails    | README.md                | - | Ubuntu 23.04 | Ubuntu 22.04 | the oldest Ubuntu that builds it
#   PROBE readme-preset-build-builds         | fails    | README.md                | - | cmake --preset default | cmake --preset sanitize | the preset the build builds
#   PROBE readme-preset-kind                 | fails    | README.md                | - | --build --preset run | --build --preset all | a preset of no kind
#   PROBE readme-ordinal-command             | fails    | README.md                | - | The second command | The third command | the ordinal of a command
#   PROBE readme-command-ci-run              | fails    | README.md                | - | --preset test | --preset sanitize | the command .ci/run runs first
#   PROBE readme-programs-folder             | fails    | README.md                | then in `build/default/` | build/default/ | build/release/ | the programs' folder
#   PROBE readme-generated-entry-words       | fails    | README.md                | - | the second after | the third after | a generated entry's words
#   PROBE readme-generated-entry-words-2     | fails    | README.md                | twice: by halving | by halving | by doubling | a generated entry's words
#   PROBE readme-generated-entry-first       | fails    | README.md                | digits. Holds | Holds | Keeps | a generated entry's first line
#   PROBE readme-failed-write-message        | fails    | README.md                | - | write error: No | write error: Nope | a failed write's message
#   PROBE readme-count-kinds                 | fails    | README.md                | - | four kinds | five kinds | the count of the kinds
#   PROBE readme-most-programs-print         | fails    | README.md                | - | result twice | result once | most programs print twice
#   PROBE readme-exit-status                 | fails    | README.md                | - | status 0 | status 1 | the exit status
#   PROBE readme-releases-docs-builds        | fails    | README.md                | - | Debian 12 or 13 | Debian 11 or 13 | the releases, by docs/builds.md
#   PROBE readme-release-after-them          | fails    | README.md                | - | Debian 13 | Debian 14 | the release after them
#   PROBE readme-oldest-release-builds       | fails    | README.md                | On Debian 12 | Debian 12 | Debian 11 | the oldest release that builds it
#   PROBE readme-quote-text-holds            | fails    | README.md                | - | \ *****\  | \ ****\  | a quote of a text it holds
#   PROBE readme-status-rule-reads           | fails    | README.md                | with status 0. | status 0. | status 0 or status 3. | a status no rule reads
#   PROBE readme-example-line                | fails    | README.md                | - | \ 5 ^ 77 | 5 ^ 77 | an example's line
#   PROBE readme-failed-write-status         | fails    | README.md                | - | status 1 | status 2 | a failed write's status
#   PROBE readme-signal-reader-gone          | fails    | README.md                | - | SIGPIPE | SIGTERM | the signal of a reader gone
#   PROBE readme-numbering-kinds             | fails    | README.md                | - | 1. rows | 5. rows | the numbering of the kinds
#   PROBE readme-unit-tests-width            | fails    | README.md                | \ exact 64-bit arithmetic; | 64-bit | 128-bit | the unit tests' width
#   PROBE readme-programs-bound              | fails    | README.md                | of 2^31 | 2^31 | 2^30 | the programs' bound
#   PROBE readme-processors-passes           | fails    | README.md                | 32-bit MIPS and 64-bit | 32-bit MIPS | 31-bit MIPS | the processors of the passes
#   PROBE readme-file-passes                 | fails    | README.md                | `mulmod/mulmod_adding_power.hpp` | power | ppc | a file of the passes
#   PROBE readme-signal-rule-reads           | fails    | README.md                | Enter will do | Enter will do | Enter or SIGINT will do | a signal no rule reads
#   PROBE readme-quote-rule-reads            | fails    | README.md                | `⏎` marks | `⏎` marks a line end | `⏎` marks a line end, "$" a space | a quote no rule reads
#   PROBE readme-block-end                   | fails    | README.md                | <!-- END programs --> | <!-- END programs --> | <!-- END program --> | a block's end
#   PROBE builds-cross-presets               | fails    | docs/builds.md           | \| `linux-mipsel` \| | mipsel-linux-gnu | mips-linux-gnu | the cross presets
#   PROBE builds-releases-processor          | fails    | docs/builds.md           | (riscv64) \| | \| 13 \| | \| 12, 13 \| | the releases of a processor
#   PROBE builds-byte-order                  | fails    | docs/builds.md           | (s390x, big-endian) | , big-endian) | ) | the byte order
#   PROBE builds-signal                      | fails    | docs/builds.md           | - | SIGPIPE and SIGXFSZ, which | SIGPIPE and SIGINT, which | a signal in prose
#   PROBE tests-status                       | fails    | docs/tests.md            | - | SIGPIPE and SIGXFSZ at their defaults | SIGPIPE and SIGXFSZ at their defaults, with status 2 | an exit status in prose
#   PROBE readme-32-bit-linux                | fails    | README.md                | Clang, 32-bit | 32-bit | 64-bit | the 32-bit Linux build
#   PROBE readme-marker-misspelt             | fails    | README.md                | <!-- BEGIN passes: | BEGIN passes: | BEGIN passes- | a marker misspelt
#   PROBE readme-marker-moved                | fails    | README.md                | <!-- BEGIN processors: | <!-- BEGIN | \ <!-- BEGIN | a marker moved
#   PROBE readme-marker-lower-case           | fails    | README.md                | <!-- BEGIN passes: | <!-- BEGIN | <!-- begin | a marker in lower case
#   PROBE readme-marker-sources              | fails    | README.md                | <!-- BEGIN passes: | made from cmake/processors.txt | made from LICENSE | its sources
#   PROBE readme-status-in-prose             | fails    | README.md                | waits for Enter. | waits for Enter. | waits for Enter; main returns 3. | a status
#   PROBE readme-signal-lower-case           | fails    | README.md                | (Enter will do) | Enter will do | Enter or sigint will do | a signal in lower case
#   PROBE readme-quote-in-prose              | fails    | README.md                | share no code. | share no code. | share no code and print “done”. | a quote
#   PROBE readme-example-check-reads         | fails    | README.md                | A failed write (a full | A failed write | \    A failed write | an example no check reads
#   PROBE builds-block-letters-case          | fails    | docs/builds.md           | \| Linux \| IBM Z | IBM Z | ibm z | a block's letters' case
#   PROBE readme-status-2                    | fails    | README.md                | waits for Enter. | waits for Enter. | waits for Enter, then exits with status 2. | a status
#   PROBE readme-status-3                    | fails    | README.md                | share no code. | share no code. | share no code, and end with status 4. | a status
#   PROBE readme-status-4                    | fails    | README.md                | what the tests cover | what the tests cover | what the tests cover (statuses 0 and 5) | a status
#   PROBE readme-exit-code                   | fails    | README.md                | (Enter will do) | (Enter will do) | (Enter will do, code 7) | an exit code
#   PROBE readme-signal-cause                | fails    | README.md                | reader has gone ends it by SIGPIPE | reader has gone | file is too large | the cause
#   PROBE page-manual-section                | fails    | package/man/page.in      | - | @MAN_TITLE@ 1 | @MAN_TITLE@ 8 | the manual's section
#   PROBE page-exit-statuses                 | fails    | package/man/page.in      | - | 0, or 1 when | 0, or 2 when | the page's exit statuses
#   PROBE page-diagnostic-status             | fails    | package/man/page.in      | - | status 1. | status 2. | the diagnostic's status
#   PROBE page-diagnostic-message            | fails    | package/man/page.in      | - | No space left | No room left | the diagnostic's example
#   PROBE page-signal-rule-reads             | fails    | package/man/page.in      | \\[u23CE] marks each line end | line end | line end, SIGINT | a signal no rule reads
#   PROBE linux-readme-result-twice          | fails    | package/README-linux.txt | - | result twice | result once | most programs print twice
#   PROBE linux-readme-page-program          | fails    | package/README-linux.txt | - | "man mulmod" | "man mulmodx" | a page of no program
#   PROBE page-status-of-a-run               | fails    | package/man/page.in      | - | 0, or 1 when | 1, or 1 when | the page's status of a run
#   PROBE statements-width                   | fails    | package/statements.txt   | - | fits in 32 bits | fits in 31 bits | the width
#   PROBE statements-status                  | fails    | package/statements.txt   | - | exit status 0 | exit status 1 | a status
#   PROBE statements-program-path            | fails    | package/statements.txt   | - | bin/mulmod | bin/mulmodx | a program's path
#   PROBE statements-quote-message           | fails    | package/statements.txt   | "mulmod: write error: No space left on device" to standard | No space | No room | a quote of a message
#   PROBE statements-signal-cause            | fails    | package/statements.txt   | - | by SIGPIPE | by SIGTERM | a signal by its cause
#   PROBE statements-second-cause            | fails    | package/statements.txt   | - | by SIGXFSZ | by SIGTERM | the second cause
#   PROBE statements-text-program-holds      | fails    | package/statements.txt   | - | " ***** " | " **** " | a text a program holds
#   PROBE programs-calls-count               | fails    | package/programs.txt     | - | (31 calls) | (32 calls) | a count, by claims.py
#   PROBE programs-factor-added              | fails    | package/programs.txt     | - | adding the first | adding the second | the factor added
#   PROBE programs-factor-halved             | fails    | package/programs.txt     | - | by halving the first | by halving the second | the factor halved
#   PROBE programs-bit-order                 | fails    | package/programs.txt     | - | from the most significant | from the least significant | the order of the exponent's bits
#   PROBE programs-number-word               | fails    | package/programs.txt     | - | ten decimal | nine decimal | a number word
#   PROBE programs-plain-way-multiplications | fails    | package/programs.txt     | 179 multiplications | 179 | 178 | the plain way's multiplications
#   PROBE programs-passes-binary-powering    | fails    | package/programs.txt     | Fibonacci numbers: six | six | seven | the passes of binary powering
#   PROBE programs-inverse-range             | fails    | package/programs.txt     | [0, 7854600) | 7854600) | 7854601) | the inverse's range
#   PROBE programs-f50                       | fails    | package/programs.txt     | 12586269025 | 12586269025 | 12586269026 | F(50) itself
#   PROBE programs-bound-adding-loop         | fails    | package/programs.txt     | reaches 2^31 | 2^31 | 2^30 | the bound of the adding loop
#   PROBE programs-signal                    | fails    | package/programs.txt     | additions (31 | additions | additions ending by SIGTERM | a signal
#   PROBE rejected-programs-each             | rejected | README.md                | - | programs. Each | programs.  Each | a second space, which the checks pass
#   PROBE rejected-is-one-32                 | rejected | README.md                | compute is a 32-bit | is a 32-bit | is one 32-bit | a change that the checks fail at another line


# The probes of the programs: some programs' runs changed by a shell wrapper
# (the others as built), which the checks must fail at each line named, by
# words that it holds (or that the line OFFSET lines before it holds). They
# break what the rules hold of every program, not of one. A wrapper needs
# no emulator, so these rows run in a native build alone.
PROGRAM_PROBES = [
    # fibmod ends with status 3 where it would end with 0.
    ({"fibmod": '"$0.real" "$@"; s=$?; [ $s -eq 0 ] && exit 3; exit $s'},
     [("README.md", "character on standard"), ("package/statements.txt", "Each of them")]),
    # fibmod ignores SIGPIPE, so that a reader gone ends it with status 1.
    ({"fibmod": "trap '' PIPE; exec \"$0.real\" \"$@\""},
     [("README.md", "ends it by SIGPIPE"), ("package/statements.txt", "As for any")]),
    # powmod_rtl and digitmod print their first line alone, so that most
    # programs no longer print their result twice.
    ({"powmod_rtl": '"$0.real" "$@" | head -n 1', "digitmod": '"$0.real" "$@" | head -n 1'},
     [("README.md", "result twice"), ("package/README-linux.txt", "Most of them"),
      ("package/programs.txt", "prints it below")]),
    # mulmod prints its first result alone.
    ({"mulmod": '"$0.real" "$@" | awk \'{ print $1 }\''},
     [("package/programs.txt", "@STATEMENT_first_result@")]),
    # powmod_ltr ends its output with a line end.
    ({"powmod_ltr": '"$0.real" "$@"; s=$?; [ $s -eq 0 ] && echo; exit $s'}, [("README.md", " 5 ^ 77 = 11033 modulo 37529")]),
    # fibmod reads the rest of its input after it ends, so that it takes
    # more than one character.
    ({"fibmod": '"$0.real" "$@"; s=$?; cat >/dev/null; exit $s'},
     [("README.md", "by a fast"), ("package/statements.txt", "prints its results,"),
      ("package/statements.txt", "It takes exactly")]),
    # fibmod writes a second line where a write fails.
    ({"fibmod": '"$0.real" "$@"; s=$?; [ $s -ne 0 ] && echo more >&2; exit $s'},
     [("README.md", "program at once"), ("package/statements.txt", "terminal that has"),
      ("package/statements.txt", "= stops_linux full", 1)]),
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
    wrappers, places = row
    lines = []
    for place in places:
        line = line_of(*place)
        if line is None:
            return f"{wrappers}: no one line of {place[0]} holds {place[1]!r}: the row is out of date"
        lines.append(f"{place[0]}:{line}")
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
        stderr += check(path, ROOT, folder, programs, [])[1]
    missing = [at for at in lines if f"{at}]" not in stderr and f"{at}:" not in stderr]
    if missing:
        return f"{wrappers}: no FAIL names {', '.join(missing)}: {stderr.strip()[-300:]}"
    return None


def commands(path, root, build, programs, emulator):
    """The checks that read the text at PATH, run on the tree at ROOT:
    readme.py for README.md, texts.py for the package's texts, docs_words.py
    for the pages of docs/, and for README.md and docs/ the check of the
    generated blocks."""
    tests = os.path.join(root, "tests")
    generated = ["cmake", f"-DSOURCE_DIR={root}", "-DCHECK=ON", "-P", os.path.join(root, "cmake", "generated-texts.cmake")]
    if path == "README.md":
        return [[sys.executable, os.path.join(tests, "readme.py"), os.path.join(root, path), build, programs]
                + emulator, generated]
    if path.startswith("docs/"):
        return [generated, [sys.executable, os.path.join(tests, "docs_words.py"), root]]
    sources = [os.path.join(root, p) for p in ("package/man/page.in", "package/README-linux.txt",
                                               "package/programs.txt")]
    return [[sys.executable, os.path.join(tests, "texts.py"), build, programs] + sources + ["--"] + emulator]


def check(path, root, build, programs, emulator):
    """The status and the standard error of the checks of PATH: the worst
    status, and every check's error."""
    status, stderr = 0, ""
    for command in commands(path, root, build, programs, emulator):
        done = subprocess.run(command, capture_output=True, text=True)
        status, stderr = max(status, done.returncode), stderr + done.stderr
    return status, stderr


def line_of(path, words, offset=0):
    """The number of the one line of the text at PATH that holds WORDS (and
    OFFSET lines on), or None where no line or more than one holds them."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        hits = [number for number, line in enumerate(f.read().split("\n"), 1) if words in line]
    return hits[0] + offset if len(hits) == 1 else None


def probe(row, build, programs, emulator, work, rejected=False):
    """What is wrong with a row, or None: its change must be failed by its
    check at its line, or, where the row is REJECTED, must not be. A row out
    of date, and a check that breaks down, are wrong either way."""
    path, words, old, new = row if len(row) == 4 else (row[0], row[1], row[1], row[2])
    line = line_of(path, words)
    if line is None:
        return f"{path}: no one line holds {words!r}: the row is out of date"
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        lines = f.read().split("\n")
    if old not in lines[line - 1]:
        return f"{path}:{line} does not hold {old!r}: the row is out of date"
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    root = mirror(work, path, "\n".join(lines))
    # The package's texts are read by texts.py, which names them from the
    # top of the tree.
    checked = path if path == "README.md" or path.startswith("docs/") else "package/man/page.in"
    status, stderr = check(checked, root, build, programs, emulator)
    named = [l for l in stderr.splitlines()
             if l.startswith("FAIL") and re.search(rf"{re.escape(path)}:{line}\b", l)]
    # A check that breaks down (a traceback) has found nothing, whatever it printed before.
    broke = "Traceback (most recent call last)" in stderr
    if rejected and not broke and status in (0, 1) and not named:
        return None
    if rejected:
        return (f"{path}:{line} {old!r} made {new!r}: the check ends with {status}"
                f"{', broken down,' if broke else ''}{', naming that line' if named else ''}, "
                f"where it must end with 0 or 1 and name another line or none: {stderr.strip()[-300:]}")
    if status != 1 or not named or broke:
        return (f"{path}:{line} {old!r} made {new!r}: the check ends with {status}"
                f"{', broken down,' if broke else ''} and names "
                f"{'that line' if named else 'no FAIL at that line'}: {stderr.strip()[-300:]}")
    return None


def main():
    if len(sys.argv) < 4 or sys.argv[3] not in ("stand", "fails", "rejected"):
        sys.exit(__doc__)
    build, programs, kind = sys.argv[1:4]
    if kind == "stand":
        emulator = sys.argv[4:]
        row = "texts as they stand"
    else:
        if len(sys.argv) < 9:
            sys.exit(__doc__)
        name, path, words, old, new = sys.argv[4:9]
        emulator = sys.argv[9:]
        row = (path, old if words == "-" else words, old, new)
    problems = []
    with tempfile.TemporaryDirectory() as work:
        if kind == "stand":
            # The texts as they stand pass, in the tree and in its copy.
            for root in (ROOT, mirror(work)):
                for path in ("README.md", "docs/builds.md", "package/man/page.in"):
                    status, stderr = check(path, root, build, programs, emulator)
                    if status != 0:
                        problems.append(f"the check of {path} fails on the texts as they stand: {stderr.strip()}")
            if not emulator:
                with concurrent.futures.ThreadPoolExecutor(3) as pool:
                    problems += [p for p in pool.map(lambda row: program_probe(row, build, programs, work),
                                                     PROGRAM_PROBES) if p]
        else:
            problems += [p for p in [probe(row, build, programs, emulator, work, kind == "rejected")] if p]
    label = "text probes" if kind == "stand" else f"text probe {name}"
    for problem in problems:
        print(f"FAIL [{label}]: {problem}", file=sys.stderr)
    if problems:
        return 1
    if kind == "stand":
        print(f"ok [{label}: the texts as they stand pass, and "
              f"{0 if emulator else len(PROGRAM_PROBES)} programs changed fail]")
    else:
        print(f"ok [{label}]")
    return 0

if __name__ == "__main__":
    sys.exit(main())
