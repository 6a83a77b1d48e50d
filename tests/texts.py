#!/usr/bin/env python3
"""Checks the shared texts of the packages against the programs as built:
each statement of package/statements.txt that this build's texts take, and
each program's entry in package/programs.txt. A failure names the file and
the line to fix.

  texts.py [--windows-readme README.txt] BUILD_DIR PROGRAMS SOURCE... [-- EMULATOR ...]

PROGRAMS names the programs, separated by commas; each is BUILD_DIR/NAME
(with the suffix of BUILD_DIR's executables, MODARITH_SUFFIX in the
environment), run through EMULATOR where one is given. SOURCE names the
sources of this build's texts, whose @STATEMENT_NAME@ say which statements
they take. --windows-readme names the README.txt made for the Windows
programs. tests/windows_entry.py and tests/claims.py check its entries
against the programs, as tests/package.sh checks the packed README.txt.

It also reads the own words of the Linux texts' sources around the
statements they take, by SOURCE_RULES.

One rule of RULES allows each number, number word, exit status, signal name
and quoted text of a statement. The rule checks it against runs of the
programs in the cases that the statement names (tests/e2e.sh's cases, each
also a test of its own). Whatever no rule allows fails.
"""
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake"))
import claims  # noqa: E402
import windows_entry  # noqa: E402
import processors  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
STATEMENTS = "package/statements.txt"
PROGRAMS = "package/programs.txt"
TIMEOUT = 120

# What a number, a number word, an exit status, a signal or a quoted text
# looks like: each such token in a statement must lie in a rule's match.
TOKENS = re.compile(r"\d+|\b(?:" + "|".join(claims.COUNT_WORDS) + r"|fifty|once|twice)\b"
                    r"|(?-i:\bSIG[A-Z0-9]+\b)|\"[^\"]*\"", re.I)


class Runs:
    """What each program does in the cases this check can run, each run once."""

    def __init__(self, build, programs, emulator):
        self.build, self.programs, self.emulator = build, programs, emulator
        self.done = {}

    def only(self, program):
        """The same runs, of PROGRAM alone."""
        view = Runs(self.build, [program], self.emulator)
        view.done = self.done
        return view

    def command(self, program):
        suffix = os.environ.get("MODARITH_SUFFIX", "")
        return self.emulator + [os.path.join(self.build, program + suffix)]

    def run(self, program, case):
        """(exit status or None, signal name or None, stdout, stderr, rest of stdin)."""
        key = (program, case)
        if key not in self.done:
            self.done[key] = getattr(self, "case_" + case.replace("-", "_"))(program)
        return self.done[key]

    @staticmethod
    def result(returncode, stdout, stderr, rest=b""):
        if returncode < 0:
            return None, signal.Signals(-returncode).name, stdout, stderr, rest
        if returncode > 128 and returncode - 128 in signal.valid_signals():
            return None, signal.Signals(returncode - 128).name, stdout, stderr, rest  # by a shell
        return returncode, None, stdout, stderr, rest

    def case_eof(self, program):
        done = subprocess.run(self.command(program), stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT)
        return self.result(done.returncode, done.stdout, done.stderr)

    def case_full(self, program):
        with open("/dev/full", "wb") as full:
            done = subprocess.run(self.command(program), stdin=subprocess.DEVNULL, stdout=full,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT)
        return self.result(done.returncode, b"", done.stderr)

    def pipe_without_reader(self, program, ignore):
        read, write = os.pipe()
        os.close(read)
        action = signal.SIG_IGN if ignore else signal.SIG_DFL
        try:
            done = subprocess.run(self.command(program), stdin=subprocess.DEVNULL, stdout=write,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT,
                                  preexec_fn=lambda: signal.signal(signal.SIGPIPE, action))
        finally:
            os.close(write)
        return self.result(done.returncode, b"", done.stderr)

    def case_broken_pipe(self, program):
        return self.pipe_without_reader(program, ignore=True)

    def case_sigpipe(self, program):
        return self.pipe_without_reader(program, ignore=False)

    def case_sigxfsz(self, program):
        # A file of this run's own, since other checks may run the same case at once.
        handle, path = tempfile.mkstemp(prefix=f".texts-{program}-sigxfsz-", dir=self.build)
        os.close(handle)

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.RLIM_INFINITY))

        try:
            with open(path, "wb") as out:
                done = subprocess.run(self.command(program), stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.PIPE, timeout=TIMEOUT, preexec_fn=limit)
        finally:
            os.remove(path)
        return self.result(done.returncode, b"", done.stderr)

    def case_two_chars(self, program):
        read, write = os.pipe()
        os.write(write, b"ab")
        os.close(write)
        try:
            done = subprocess.run(self.command(program), stdin=read, capture_output=True,
                                  timeout=TIMEOUT)
            rest = os.read(read, 16)
        finally:
            os.close(read)
        return self.result(done.returncode, done.stdout, done.stderr, rest)

    def runnable(self, cases):
        return [c for c in cases if hasattr(self, "case_" + c.replace("-", "_"))]

    def binaries(self):
        """The bytes of every program, for a text that it prints only on a fault."""
        found = []
        for program in self.programs:
            suffix = os.environ.get("MODARITH_SUFFIX", "")
            with open(os.path.join(self.build, program + suffix), "rb") as f:
                found.append(f.read())
        return found


# The rules. Each is a pattern, and a check of its groups against the runs of
# the statement's cases (Runs, the cases that it can run); the check returns
# what is wrong, or None. A statement's words are said of every program.
def status_rule(runs, cases, status):
    seen = {runs.run(p, c)[0] for p in runs.programs for c in runs.runnable(cases)} - {None}
    if not seen:
        return f"status {status}, but none of its cases ({' '.join(cases) or '-'}) ends with a status"
    if seen != {int(status)}:
        return f"status {status}; its cases ({' '.join(cases)}) end with {sorted(seen)}"
    return None


def signal_rule(runs, cases, name):
    """Every program ends by signal NAME in each of CASES."""
    seen = {runs.run(p, c)[1] for p in runs.programs for c in runs.runnable(cases)}
    if seen != {name}:
        shown = sorted(s or "no signal" for s in seen) or "none run"
        return f"{name}; the signals of its cases ({' '.join(cases) or '-'}) are {shown}"
    return None


# The causes of a signal as the texts word them, each with the case of
# tests/e2e.sh that brings it about.
SIGNAL_CAUSES = {
    "a pipe whose reader has gone": "sigpipe",
    "a file-size limit": "sigxfsz",
}


def cause_signal_rule(runs, cases, cause, name):
    """NAME must be the signal that ends every program in the case of CAUSE,
    and that case must be among the statement's."""
    case = SIGNAL_CAUSES[" ".join(cause.split())]
    if case not in cases:
        return f"{name} for {cause}, but {case}, the case that shows it, is not among its cases"
    return signal_rule(runs, [case], name)


def one_character_rule(runs, cases):
    if "two-chars" not in cases:
        return "one character, but two-chars, the case that shows it, is not among its cases"
    for program in runs.programs:
        rest = runs.run(program, "two-chars")[4]
        if rest != b"b":
            return f"one character; {program} leaves {rest!r} of \"ab\""
    return None


def one_line_rule(runs, cases):
    errors = [(p, c, runs.run(p, c)[3]) for p in runs.programs for c in runs.runnable(cases)]
    errors = [e for e in errors if e[2]]
    if not errors:
        return f"one line, but none of its cases ({' '.join(cases) or '-'}) writes a line"
    for program, case, text in errors:
        if text.count(b"\n") != 1 or not text.endswith(b"\n"):
            return f"one line; {program} writes {text!r} in {case}"
    return None


def whole_texts(printed):
    """The texts of PRINTED that a quote may be: each line, each line without
    the spaces around it, and each run of words (letters, one space between
    two), whole. A part of a run ("Inverse" of "Inverse de") is none."""
    lines = printed.split("\n")
    return (set(lines) | {line.strip() for line in lines}
            | set(re.findall(r"[^\W\d_]+(?: [^\W\d_]+)*", printed))) - {""}


def quoted_rule(runs, cases, quoted):
    if cases:
        # A line that the first program writes in its cases (the texts quote
        # mulmod's), or that line's reason after "NAME: write error: ".
        lines = {line for c in runs.runnable(cases)
                 for line in runs.run(runs.programs[0], c)[3].decode().splitlines()}
        reasons = {line.split(": ", 2)[-1] for line in lines}
        if quoted not in lines | reasons:
            return f"\"{quoted}\"; {runs.programs[0]} writes {sorted(lines) or 'nothing'} in its cases"
        return None
    # No case: a whole text of what a program prints, or a text that only a
    # fault would print, which must then stand in a program as built.
    printed = [runs.run(p, "eof")[2].decode() for p in runs.programs]
    if any(quoted in whole_texts(text) for text in printed):
        return None
    if any(b"\0" + quoted.encode() + b"\0" in binary or quoted.encode() + b"\0" in binary
           for binary in runs.binaries()):
        return None
    return f"\"{quoted}\", which is no whole line or run of words that a program prints, nor a text it holds"


def code(path):
    """The source at PATH, from the top of the tree, without its // comments."""
    with open(os.path.join(ROOT, path)) as f:
        return re.sub(r"//[^\n]*", "", f.read())


def integer_widths(programs, of):
    """The widths N of the std::intN_t in the programs' code (main.cpp and
    its header), or in their unit tests' (NAME_test.cpp and the helpers it
    includes from tests/)."""
    widths = set()
    for name in programs:
        paths = [f"{name}/main.cpp", f"{name}/{name}.hpp"]
        if of == "tests":
            paths = [f"{name}/{name}_test.cpp"]
            paths += re.findall(r'^#include "(tests/[^"]+)"', code(paths[0]), re.M)
        for path in paths:
            widths |= {int(n) for n in re.findall(r"\bstd::u?int(\d+)_t\b", code(path))}
    return widths


def width_rule(runs, cases, bits):
    widths = integer_widths(runs.programs, "programs")
    if widths != {int(bits)}:
        return f"{bits} bits; the programs' code computes in std::intN_t of N in {sorted(widths)}"
    return None


RULES = [
    (r"\bfits in (\d+) bits\b", width_rule),
    (r"\b(?:exit )?status (\d+)", status_rule),
    # A signal, by what brings it about: "CAUSE ends it by SIGNAME", or a
    # second CAUSE of a list, "and CAUSE by SIGNAME".
    (r"(" + "|".join(SIGNAL_CAUSES) + r")(?: ends it)? by (SIG[A-Z0-9]+)\b", cause_signal_rule),
    # A program's path in a package names a program of the build.
    (r"\bbin/([\w.-]+)", lambda runs, cases, name: None if name in runs.programs
     else f"bin/{name}, which is no program of {', '.join(runs.programs)}"),
    (r"\bone character\b", one_character_rule),
    (r"\bone line\b", one_line_rule),
    # "At once" is a time, not a count.
    (r"\bat once\b", lambda runs, cases: None),
    # What a program's French words mean: the quotes after "French for" are
    # English, not output.
    (r"are French for \"[^\"]*\" and \"[^\"]*\"", lambda runs, cases: None),
    (r"\"([^\"]*)\"", quoted_rule),
]


def check_statements(runs, taken, known_cases):
    problems = []
    for name, (cases, lines) in claims.statement_lines().items():
        if name not in taken:
            continue
        for case in cases:
            if case not in known_cases:
                problems.append(f"{STATEMENTS}:{lines[0][0] - 1}: {name} names {case}, "
                                "which is no case of tests/e2e.sh")
        # The words as one text, with the line that each character came from.
        text, origin = "", []
        for number, line in lines:
            if text:
                text += " "
                origin.append(number)
            text += line
            origin.extend([number] * len(line))
        covered = []
        for pattern, rule in RULES:
            for match in re.finditer(pattern, text):
                if any(s <= match.start() and match.end() <= e for s, e in covered):
                    continue
                covered.append(match.span())
                problem = rule(runs, cases, *match.groups())
                # The line of the last value that the rule reads.
                at = match.start(match.lastindex) if match.lastindex else match.start()
                if problem:
                    problems.append(f"{STATEMENTS}:{origin[at]}: {name} says {problem}")
        for match in TOKENS.finditer(text):
            if not any(s <= match.start() and match.end() <= e for s, e in covered):
                problems.append(f"{STATEMENTS}:{origin[match.start()]}: {name} says "
                                f"\"{match.group(0)}\", which no rule of tests/texts.py checks")
    return problems


def most_twice(runs, word):
    """Most programs print their result WORD ("twice"): in more than half of
    the programs' outputs, the number printed most often stands that many
    times."""
    times = claims.value(word)
    found = []
    for program in runs.programs:
        printed = claims.numbers(runs.run(program, "eof")[2].decode())
        found.append(max((printed.count(n) for n in printed), default=0))
    if 2 * found.count(times) <= len(found):
        return f"most programs print their result {word}; the programs' outputs repeat a number at most {found} times"
    return None


def manual_section(runs, section):
    """The section of .TH: the folder that CMakeLists.txt installs the pages in."""
    if not re.search(rf"install\(FILES \$\{{pages\}} DESTINATION \S*/man{section}\)", code("CMakeLists.txt")):
        return f"section {section}, but CMakeLists.txt installs the pages in no folder man{section}"
    return None


def windows_width(runs, bits):
    """The Windows programs' width, as the Windows toolchain's compiler names
    its processor (its row of cmake/processors.txt)."""
    compiler = re.search(r"set\(CMAKE_CXX_COMPILER ([\w.+-]+?)-w64-", code("cmake/mingw-w64-i686.cmake"))
    rows = [row for row in processors.rows()
            if compiler and compiler.group(1) in row["processor"].split(",")]
    if not rows:
        return "a Windows processor that cmake/processors.txt does not name"
    if not rows[0]["name"].startswith(f"{bits}-bit "):
        return f"{bits}-bit Windows programs; their compiler builds for {rows[0]['name']}"
    return None


def example_indent(runs, word):
    """README.txt's examples are indented as cmake/program-outputs.cmake makes them."""
    indent = re.search(r'string\(APPEND windows "( *)\$\{stripped\}"\)', code("cmake/program-outputs.cmake"))
    said = claims.COUNT_WORDS.index(word.lower()) + 1 if word.lower() in claims.COUNT_WORDS else None
    if not indent or len(indent.group(1)) != said:
        made = len(indent.group(1)) if indent else "no"
        return f"{word} spaces; cmake/program-outputs.cmake indents the examples by {made} spaces"
    return None


def listed_count(runs, word, listed):
    """"WORD things ...: A, B and C." names as many things as it counts."""
    items = re.split(r",\s+and\s+|,\s+|\s+and\s+", listed)
    if word.lower() not in claims.COUNT_WORDS or claims.COUNT_WORDS.index(word.lower()) + 1 != len(items):
        return f"{word} things, and lists {len(items)}: {items}"
    return None


# The texts' own words around the statements that they take: what each says
# of the programs, by the rule that reads it.
SOURCE_RULES = [
    # The page's heading: its section, and groff's quoted fields after it.
    (r"^\.TH \S+ (\d+) .*$", manual_section),
    # "Once" as "when", not a count.
    (r"\bOnce the folder is installed\b", lambda runs: None),
    (r"^(\d+), or (\d+) when its output cannot be written\.",
     lambda runs, ok, failed: status_rule(runs, ["eof"], ok) or status_rule(runs, ["full"], failed)),
    (r"exits with\s+status (\d+)\.", lambda runs, status: status_rule(runs, ["full"], status)),
    # The page's example of the diagnostic: a line that the program writes
    # when its output is full.
    (r"^@MAN_PROGRAM@: (.*)$", lambda runs, rest: quoted_rule(runs, ["full"], f"{runs.programs[0]}: {rest}")),
    (r"find their result (twice)", most_twice),
    (r"\"man (\w+)\"", lambda runs, name: None if name in runs.programs else f"man {name}, which is no program"),
    (r"^(\d+)-bit Windows console programs", windows_width),
    (r"indented here by\s+(\w+) spaces", example_indent),
    (r"but for (\w+) things that a page cannot show: ([^.]*)\.", listed_count),
    # What the Windows README says of the systems that run the programs,
    # which no run here can prove: Wine is no Windows XP.
    (r"on any (\d+)-bit or (\d+)-bit Windows from Windows XP on", lambda runs, *bits: None),
]
# What a source's own words may hold that a rule must read: a number that is
# no part of a name or a path (man1, mulmod.1, u23CE), a number word but "one",
# a signal name and a double-quoted text. A statement taken (@NAME@) is read
# where it is written.
SOURCE_TOKENS = re.compile(r"(?<![\w./-])\d+\b(?![./])|\b(?:" + "|".join(claims.COUNT_WORDS[1:])
                           + r"|fifty|once|twice)\b|\bSIG[A-Z0-9]+\b|\"[^\"]*\"", re.I)


def check_sources(runs, sources):
    """The own words of the texts' sources (the manual page, the READMEs)."""
    problems = []
    for source in sources:
        with open(source) as f:
            text = f.read()
        name = os.path.relpath(source, ROOT)
        covered = [m.span() for m in re.finditer(r"@[A-Za-z0-9_]+@", text)]
        for pattern, rule in SOURCE_RULES:
            for match in re.finditer(pattern, text, re.M):
                covered.append(match.span())
                problem = rule(runs, *match.groups())
                if problem:
                    at = match.start(match.lastindex) if match.lastindex else match.start()
                    problems.append(f"{name}:{text.count(chr(10), 0, at) + 1}: says {problem}")
        for match in SOURCE_TOKENS.finditer(text):
            if not any(s <= match.start() and match.end() <= e for s, e in covered):
                problems.append(f"{name}:{text.count(chr(10), 0, match.start()) + 1}: says "
                                f"\"{match.group(0)}\", which no rule of tests/texts.py checks")
    return problems


def check_programs(runs):
    """Each program's entry in programs.txt, its statements filled in, by claims.py."""
    problems = []
    statements = {name: words for name, (_, words) in claims.statement_entries().items()}
    entries, name = {}, None
    with open(os.path.join(ROOT, PROGRAMS)) as f:
        for number, line in enumerate(f.read().splitlines(), 1):
            match = re.match(r"^= ([a-z0-9_]+): (.*)$", line)
            if match:
                name = match.group(1)
                entries[name] = (number, match.group(2), [])
            elif name and line and not line.startswith("#"):
                entries[name][2].append((number, line))
    for program in runs.programs:
        if program not in entries:
            problems.append(f"{PROGRAMS}: no entry for {program} (\"= {program}: SUMMARY\")")
            continue
        number, summary, lines = entries[program]
        # Each line with the statements that it takes filled in.
        description = [(n, re.sub(r"@STATEMENT_([a-z0-9_]+)@", lambda m: statements.get(m.group(1), m.group(0)),
                                  line)) for n, line in lines]
        # A signal or an exit status is a statement's, which its cases
        # prove; the program's own words name none.
        for n, line in [(number, summary)] + lines:
            for match in claims.SIGNALS_AND_STATUSES.finditer(line):
                problems.append(f"{PROGRAMS}:{n}: {program}'s entry says \"{match.group(0)}\", which only a "
                                "statement of package/statements.txt, proved by its cases, may say")
        printed = runs.run(program, "eof")[2].decode()
        for pieces, every_sentence in (([(number, summary)], False), (description, True)):
            text, origin = claims.normalized(pieces)
            for at, problem in claims.problems_at(program, text, printed, every_sentence):
                where = origin[at] if at < len(origin) else number
                problems.append(f"{PROGRAMS}:{where}: {program}'s entry: {problem}")
    for program in entries:
        if program not in runs.programs:
            problems.append(f"{PROGRAMS}:{entries[program][0]}: an entry for {program}, which is no program")
    return problems


def check_windows_readme(runs, path):
    problems = []
    with open(path, newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    for program in runs.programs:
        printed = runs.run(program, "eof")[2].decode().replace("\r", "")
        description, found = windows_entry.check(lines, program, printed)
        found += claims.problems(program, description, printed, every_sentence=True)
        problems += [f"{path} ({program}'s entry): {problem}" for problem in found]
    return problems


def main():
    args = sys.argv[1:]
    windows_readme = None
    if args[:1] == ["--windows-readme"]:
        windows_readme, args = args[1], args[2:]
    emulator = []
    if "--" in args:
        at = args.index("--")
        args, emulator = args[:at], args[at + 1:]
    if len(args) < 3:
        sys.exit(__doc__)
    build, programs, sources = args[0], args[1].split(","), args[2:]
    runs = Runs(build, programs, emulator)
    taken = set()
    for source in sources:
        with open(source) as f:
            taken.update(re.findall(r"@STATEMENT_([a-z0-9_]+)@", f.read()))
    with open(os.path.join(ROOT, "tests", "e2e.sh")) as f:
        known_cases = set(re.findall(r"^#   ([a-z-]+) +[a-z0-9,-]+(?: |$)", f.read(), re.M))
    problems = check_statements(runs, taken, known_cases) + check_programs(runs)
    problems += check_sources(runs, [s for s in sources if not s.endswith("programs.txt")])
    if windows_readme:
        problems += check_windows_readme(runs, windows_readme)
    for problem in problems:
        print(f"FAIL [texts]: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"ok [texts: {len(taken)} statements and {len(programs)} programs' entries, as the programs do]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
