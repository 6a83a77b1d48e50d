#!/usr/bin/env python3
"""Checks what README.md says of the programs against the programs as built.
The blocks between "<!-- BEGIN NAME" and "<!-- END NAME -->" are made from
their sources by cmake/generated-texts.cmake, which also checks them. This
check reads the rest of the README, and the examples and quotes of the
generated entries:
- the text above "## Two commands": the programs' closing wait and exit
  status, the width of their integers and of the unit
  tests' exact arithmetic (std::intN_t in the code) and of the Windows
  programs;
- each entry under "## The programs": its example output byte for byte, and
  every text it quotes;
- the paragraph after the entries on a failed write: the message and the
  exit status of a program whose output goes to /dev/full, and the signal of
  a pipe whose reader has gone;
- the rest of the README, by the rows of Readme.ANYWHERE: 2^N, the unit
  tests' width, the 32-bit Linux build, and the commands and their count.
An exit status, a signal name or a quoted text that no rule below reads
fails. Other prose, numbers in it included, is free. A failure names the
line to fix.

  readme.py README BUILD_DIR PROGRAMS [EMULATOR ...]

PROGRAMS names the programs, separated by commas; each is BUILD_DIR/NAME,
run through EMULATOR where one is given.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake"))
import claims  # noqa: E402
import processors  # noqa: E402
import texts  # noqa: E402

LINE_END = "⏎"
COUNTS = {word: n for n, word in enumerate(claims.COUNT_WORDS, 1)}
# The ordinals that the README writes out, the last among them.
ORDINALS = ["first", "second", "third", "fourth", "fifth", "sixth", "last"]
# What a user must be able to trust wherever it stands: an exit status, a
# signal name and a double-quoted text; in the section "## The programs", a
# text in backquotes too.
README_TOKENS = re.compile(claims.SIGNALS_AND_STATUSES.pattern + r"|\"[^\"]*\"|“[^”]*”|‘[^’]*’", re.I)
TOKENS = re.compile(README_TOKENS.pattern + r"|`[^`]*`", re.I)


class Readme:
    def __init__(self, path, runs):
        with open(path, encoding="utf-8") as f:
            self.text = f.read()
        self.runs = runs
        self.problems = []
        self.covered = []  # the spans of the README that a rule has read

    def line(self, offset):
        return self.text.count("\n", 0, offset) + 1

    def fail(self, offset, problem):
        self.problems.append((self.line(offset), problem))

    def opening(self):
        """The text under the title: how each program ends, and widths."""
        match = re.search(r"\A# [^\n]*\n\n(.*?)\n## ", self.text, re.S)
        if not match:
            self.fail(0, "no text under the title")
            return
        start, paragraph = match.start(1), match.group(1)
        rows = [
            (r"waits for (one) character",
             lambda _: texts.one_character_rule(self.runs, ["two-chars"])),
            (r"exits with status (\d+)",
             lambda status: texts.status_rule(self.runs, ["eof"], status)),
            (r"is a (\d+)-bit signed integer", lambda bits: self.width(bits, "programs")),
            (r"leaves (\d+) bits", lambda bits: self.width(bits, "programs")),
            (r"against exact (\d+)-bit arithmetic", lambda bits: self.width(bits, "tests")),
            (r"as the (\d+)-bit Windows console programs", self.windows),
            (r"Most programs find their result (\w+)", self.twice),
        ]
        for pattern, check in rows:
            pattern = pattern.replace(" ", r"\s+")
            found = re.search(pattern, paragraph)
            if not found:
                self.fail(start, f"the text under the title does not say /{pattern}/, which "
                          "this check reads")
                continue
            self.covered.append((start + found.start(), start + found.end()))
            problem = check(*found.groups())
            if problem:
                self.fail(start + found.start(1 if found.lastindex else 0), problem)

    def width(self, bits, of):
        """The width of the programs' integers, all std::intN_t of one N; or
        the widest of their unit tests'."""
        widths = texts.integer_widths(self.runs.programs, of)
        if of == "programs" and widths != {int(bits)}:
            return f"{bits}-bit values; the programs' code computes in std::intN_t of N in {sorted(widths)}"
        if of == "tests" and max(widths, default=0) != int(bits):
            return f"exact {bits}-bit arithmetic; the unit tests' widest integers are of {max(widths, default=0)} bits"
        return None

    def windows(self, bits):
        return texts.windows_width(self.runs, bits)

    def twice(self, word):
        return texts.most_twice(self.runs, word)

    def signed_bound(self, power):
        """2^N, the bound of the programs' signed integers: N is their width less one."""
        widths = texts.integer_widths(self.runs.programs, "programs")
        if {int(power) + 1} != widths:
            return f"2^{power}; the programs' std::intN_t are of N in {sorted(widths)}, bounded by 2^(N-1)"
        return None

    def linux_bits(self, bits):
        """The 32-bit Linux build: the processor that cmake/linux-i686.cmake
        builds for, by its row of cmake/processors.txt."""
        processor = re.search(r"set\(CMAKE_SYSTEM_PROCESSOR (\S+)\)", texts.code("cmake/linux-i686.cmake"))
        rows = [row for row in processors.rows() if processor and processor.group(1) in row["processor"].split(",")]
        if not rows or not rows[0]["name"].startswith(f"{bits}-bit "):
            built = rows[0]["name"] if rows else "no row of cmake/processors.txt"
            return f"{bits}-bit Linux; cmake/linux-i686.cmake builds for {built}"
        return None

    # What the README says outside its opening and its section "## The
    # programs", wherever it stands: a pattern, and its check.
    ANYWHERE = [
        (r"against exact (\d+)-bit arithmetic", lambda self, bits: self.width(bits, "tests")),
        (r"within a unit of 2\^(\d+)", lambda self, power: self.signed_bound(power)),
        (r"(\d+)-bit\s+Linux and Windows under Wine", lambda self, bits: self.linux_bits(bits)),
    ]

    def anywhere(self):
        for pattern, check in self.ANYWHERE:
            for found in re.finditer(pattern, self.text):
                self.covered.append(found.span())
                problem = check(self, *found.groups())
                if problem:
                    self.fail(found.start(found.lastindex or 0), problem)

    def unread(self):
        """Every number, number word, status, signal or quote that no rule read."""
        section = re.search(r"^## The programs\n(.*?)^## ", self.text, re.S | re.M)
        skip = [section.span(1)] if section else []  # its own rows read it, more strictly
        for match in README_TOKENS.finditer(self.text):
            if not any(s <= match.start() and match.end() <= e for s, e in self.covered + skip):
                self.fail(match.start(), f"\"{match.group(0)}\", which no check of tests/readme.py reads")

    # The CMake that each release ships (its cmake package), oldest first:
    # the floor of the releases that the README names is the first that
    # meets this build's.
    RELEASES = {
        "Debian": [("11", (3, 18)), ("12", (3, 25)), ("13", (3, 31))],
        "Ubuntu": [("22.04", (3, 22)), ("22.10", (3, 24)), ("23.04", (3, 25)), ("23.10", (3, 27))],
    }
    # The CMake that reads each schema version of CMakePresets.json.
    PRESETS = {3: (3, 21), 4: (3, 23), 5: (3, 24), 6: (3, 25), 7: (3, 27), 8: (3, 28), 9: (3, 30), 10: (3, 31)}

    def releases(self):
        """"On Debian N or later (Ubuntu N or later)": each N must be the
        oldest release whose CMake builds this project (by
        cmake_minimum_required and the presets' schema version). A Debian or
        Ubuntu that runs this check must be at or above the floor that the
        README names for it."""
        match = re.search(r"^On (Debian) ([\d.]+) or later \((Ubuntu) ([\d.]+) or later\)", self.text, re.M)
        if not match:
            self.fail(0, "README.md does not say \"On Debian N or later (Ubuntu N or later)\", which this check reads")
            return
        self.covered.append(match.span())
        with open(os.path.join(texts.ROOT, "CMakeLists.txt")) as f:
            needed = tuple(int(n) for n in re.search(r"cmake_minimum_required\(VERSION (\d+)\.(\d+)", f.read()).groups())
        with open(os.path.join(texts.ROOT, "CMakePresets.json")) as f:
            needed = max(needed, self.PRESETS[int(re.search(r'"version": (\d+)', f.read()).group(1))])
        here = {}
        if os.path.exists("/etc/os-release"):
            with open("/etc/os-release") as f:
                here = dict(re.findall(r'^(\w+)="?([^"\n]*)"?$', f.read(), re.M))
        for at in (1, 3):
            system, said = match.group(at), match.group(at + 1)
            versions = [version for version, _ in self.RELEASES[system]]
            floor = next((v for v, cmake in self.RELEASES[system] if cmake >= needed), None)
            if said != floor:
                self.fail(match.start(at + 1), f"{system} {said} or later; this build needs CMake "
                          f"{needed[0]}.{needed[1]}, which {system} has from {floor or 'none of the releases above'} on")
            running = here.get("VERSION_ID")
            if here.get("NAME", "").startswith(system) and running in versions and said in versions \
                    and versions.index(running) < versions.index(said):
                self.fail(match.start(at + 1), f"{system} {said} or later, but this check runs on {system} {running}")

    def own_counts(self):
        """What the README counts of itself: its commands, and the kinds of
        unit test it lists."""
        rows = [
            (r"^## (\w+) commands\n(.*?)(?=^## )", r"^```sh$", "commands"),
            (r"are of (\w+) kinds:\n\n(.*?)\n\n(?!\d)", r"^\d+\. ", "kinds"),
        ]
        for pattern, item, what in rows:
            pattern = pattern.replace(" ", r"\s+")
            found = re.search(pattern, self.text, re.S | re.M)
            if not found:
                self.fail(0, f"README.md does not say /{pattern}/, which this check reads")
                continue
            items = list(re.finditer(item, found.group(2), re.M))
            count = len(items)
            self.covered.append(found.span(1))
            if COUNTS.get(found.group(1).lower()) != count:
                self.fail(found.start(1), f"\"{found.group(1)}\" {what}; {count} follow")
            # A numbered list runs 1, 2, 3 and on.
            for n, at in enumerate(items, 1):
                self.covered.append((found.start(2) + at.start(), found.start(2) + at.end()))
                number = re.match(r"\d+", at.group(0))
                if number and int(number.group(0)) != n:
                    self.fail(found.start(2) + at.start(), f"{what}: item {n} is numbered {number.group(0)}")

    def preset(self, kind, name):
        """The preset NAME of KIND ("configure", "build", "workflow") in
        CMakePresets.json, one that a user may name, with what it inherits
        filled in below its own; None where there is none."""
        with open(os.path.join(texts.ROOT, "CMakePresets.json")) as f:
            presets = {p["name"]: p for p in json.load(f).get(kind + "Presets", [])}
        found = presets.get(name)
        if not found or found.get("hidden"):
            return None
        merged, chain = {}, [found]
        while chain:
            preset = chain.pop(0)
            merged = {**preset, **merged}
            inherits = preset.get("inherits", [])
            chain += [presets[p] for p in ([inherits] if isinstance(inherits, str) else inherits) if p in presets]
        merged["name"] = name
        return merged

    def commands(self):
        """The section of the commands. "The ORDINAL command" is the block
        that follows it, counted from the first. Each cmake of a block names
        a preset of CMakePresets.json of its kind, and a build preset builds
        the configure preset of the cmake before it. "`.ci/run` runs this
        command first": .ci/run's first cmake is the block's last. "The
        programs are then in `FOLDER`": the folder of the last block's
        configure preset."""
        section = re.search(r"^## \w+ commands\n(.*?)(?=^## )", self.text, re.S | re.M)
        if not section:
            self.fail(0, "README.md has no section \"## N commands\", which this check reads")
            return
        start, body = section.start(1), section.group(1)
        blocks = list(re.finditer(r"^```sh\n(.*?)\n```$", body, re.S | re.M))
        for match in re.finditer(r"\b[Tt]he (\w+) command\b", body):
            k = sum(b.start() < match.start() for b in blocks)
            self.covered.append((start + match.start(), start + match.end()))
            if k >= len(blocks) or ORDINALS[k] != match.group(1).lower():
                self.fail(start + match.start(1), f"\"the {match.group(1)} command\", which stands "
                          f"before the block of command {k + 1} of {len(blocks)}")
        configured = None
        for block in blocks:
            configured = None
            for part in re.split(r"\s*&&\s*", block.group(1)):
                at = start + block.start(1) + block.group(1).index(part)
                words = part.split()
                if words[:1] != ["cmake"]:
                    continue
                kind = "build" if "--build" in words else "workflow" if "--workflow" in words else "configure"
                name = words[words.index("--preset") + 1] if "--preset" in words[:-1] else None
                preset = self.preset(kind, name) if name else None
                if not preset:
                    self.fail(at, f"\"{part}\": CMakePresets.json has no {kind} preset {name} that a user may name")
                elif kind == "configure":
                    configured = preset
                elif kind == "workflow":
                    steps = [s["name"] for s in preset.get("steps", []) if s.get("type") == "configure"]
                    configured = self.preset("configure", steps[0]) if steps else None
                elif not configured or preset.get("configurePreset") != configured["name"]:
                    self.fail(at, f"\"{part}\" builds the configure preset {preset.get('configurePreset')}, "
                              f"not {configured['name'] if configured else 'one configured before it'}")
        first = re.search(r"`\.ci/run` runs\s+this command (first)", body)
        if first:
            self.covered.append((start + first.start(), start + first.end()))
            with open(os.path.join(texts.ROOT, ".ci", "run")) as f:
                ran = next((line.strip() for line in f if line.startswith("cmake ")), None)
            after = [b for b in blocks if b.start() > first.end()]
            said = re.split(r"\s*&&\s*", after[0].group(1))[-1] if after else None
            if said is None or said != ran:  # at the command
                self.fail(start + (after[0].start(1) + after[0].group(1).rindex(said) if after else first.start(1)),
                          f"\".ci/run runs this command first\": {said}; .ci/run runs {ran} first")
        folder = re.search(r"The programs are then in `([^`]*)`", body)
        if folder:
            made = configured.get("binaryDir", "") if configured else ""
            made = made.replace("${sourceDir}/", "").replace("${presetName}", configured["name"] if configured else "")
            if folder.group(1).rstrip("/") != made:
                self.fail(start + folder.start(1), f"the programs in {folder.group(1)}; the command builds in "
                          f"{made or 'no folder of its configure preset'}")
        elif blocks:
            self.fail(start, "the section of the commands does not say \"The programs are then in `FOLDER`\", "
                      "which this check reads")

    def programs(self, build, emulator):
        section = re.search(r"^## The programs\n(.*?)^## ", self.text, re.S | re.M)
        if not section:
            self.fail(0, "no section \"## The programs\"")
            return
        covered = []
        entries = list(re.finditer(r"^\*\*`(\w+)`\*\*: (.*?)\n\n```\n(.*?)```\n", self.text[:section.end(1)],
                                   re.S | re.M))
        entries = [e for e in entries if e.start() >= section.start(1)]
        names = [e.group(1) for e in entries]
        for name in self.runs.programs:
            if name not in names:
                self.fail(section.start(1), f"no entry for {name}")
        for entry in entries:
            name, description, example = entry.groups()
            if name not in self.runs.programs:
                self.fail(entry.start(), f"an entry for {name}, which is no program")
                continue
            printed = self.runs.run(name, "eof")[2].decode()
            # Each line of the example ends with the line-end mark, except the
            # last one where the output ends without a line end.
            lines = example.split("\n")[:-1]
            shown = "".join(line[:-1] + "\n" if line.endswith(LINE_END) else line for line in lines)
            if shown != printed:
                # At the first line of the example that differs from the output.
                differs = next((k for k, (a, b) in enumerate(zip(shown.split("\n"), printed.split("\n")))
                                if a != b), min(shown.count("\n"), printed.count("\n")))
                self.problems.append((self.line(entry.start(3)) + differs,
                                      f"{name}'s example output is {shown!r}; it prints {printed!r}"))
            covered.append(entry.span())  # its heading, description and example
            # Its words are package/programs.txt's, whose numbers
            # tests/texts.py checks. A quote must be a text that the program
            # prints or, where only a fault would print it, a text that the
            # program holds as built.
            # The quotes after "French for" are English, not output.
            english = [m.span(1) for m in re.finditer(r"are\s+French\s+for\s+(\"[^\"]*\"\s+and\s+\"[^\"]*\")",
                                                      description)]
            for match in re.finditer(r"`([^`]*)`|\"([^\"]*)\"", description):
                quoted = match.group(1) if match.group(1) is not None else match.group(2)
                if any(s <= match.start() < e for s, e in english):
                    covered.append((entry.start(2) + match.start(), entry.start(2) + match.end()))
                    continue
                if description[:match.start()].endswith("the native "):
                    problem = self.operator(name, quoted, description)
                else:
                    problem = texts.quoted_rule(self.runs.only(name), [], quoted)
                if problem:
                    self.fail(entry.start(2) + match.start(), f"{name}'s entry quotes {problem}")
                covered.append((entry.start(2) + match.start(), entry.start(2) + match.end()))
        self.after(section, entries, covered, build, emulator)

    # What each C++ operator of arithmetic computes, as an entry names it.
    OPERATORS = {"%": "remainder", "/": "quotient", "*": "product", "+": "sum", "-": "difference"}

    @classmethod
    def operator(cls, name, operator, description):
        """A C++ operator that the entry says the program uses: one that
        computes what the entry names, in the code of its routines."""
        computes = cls.OPERATORS.get(operator)
        if computes is None or not re.search(rf"\b{computes}\b", description):
            named = sorted(op for op, what in cls.OPERATORS.items() if re.search(rf"\b{what}\b", description))
            return f"the operator {operator}; the entry names what {' '.join(named) or 'no operator'} computes"
        with open(os.path.join(texts.ROOT, name, name + ".hpp")) as f:
            code = re.sub(r"//[^\n]*", "", f.read())
        if f" {operator} " not in code:
            return f"the operator {operator}, which the code of {name}/{name}.hpp does not use"
        return None

    def after(self, section, entries, covered, build, emulator):
        """The section's text outside the entries: the line-end mark, and the
        paragraph on a failed write."""
        start = section.start(1)
        body = self.text[start:section.end(1)]
        rows = [
            (r"`(⏎)` marks a line end",
             lambda mark: None if mark == LINE_END else f"the line-end mark is {LINE_END}, not {mark}"),
            # A failed write's message, and its status, each named at its own line.
            (r"message such as `([^`]*)` and status \d+", self.failed_message),
            (r"message such as `([^`]*)` and status (\d+)", self.failed_write),
            (r"a pipe whose reader has gone ends it by (SIG[A-Z0-9]+)",
             lambda name: texts.signal_rule(self.runs, ["sigpipe"], name)),
            (r"one-line message", lambda: texts.one_line_rule(self.runs, ["full"])),
            # "At once" is a time, not a count.
            (r"at once", lambda: None),
        ]
        for pattern, check in rows:
            pattern = pattern.replace(" ", r"\s+")
            found = list(re.finditer(pattern, body))
            if not found:
                self.fail(start, f"the section does not say /{pattern}/, which this check reads")
            for match in found:
                problem = check(*match.groups())
                if problem:  # at the last value that the row reads
                    self.fail(start + match.start(match.lastindex or 0), problem)
                covered.append((start + match.start(), start + match.end()))
        for match in TOKENS.finditer(body):
            at = start + match.start()
            if not any(s <= at and at + len(match.group(0)) <= e for s, e in covered):
                self.fail(at, f"\"{match.group(0)}\", which no check of tests/readme.py reads")
        # An example outside the entries, which no check compares with a program.
        for match in re.finditer(r"^(?:```|    |\t)", body, re.M):
            at = start + match.start()
            if not any(s <= at < e for s, e in covered):
                self.fail(at, "a code block outside the programs' entries, which no check compares with a program")

    def failed_message(self, message):
        message = " ".join(message.split())
        program = message.split(":")[0]
        if program not in self.runs.programs:
            return f"a failed write's message names {program}, which is no program"
        stderr = self.runs.run(program, "full")[3]
        if stderr.decode() != message + "\n":
            return f"a failed write's message is {message!r}; {program} writes {stderr.decode()!r}"
        return None

    def failed_write(self, message, status):
        program = " ".join(message.split()).split(":")[0]
        if program not in self.runs.programs:
            return None  # the message's own row names it
        returned = self.runs.run(program, "full")[0]
        if returned != int(status):
            return f"a failed write's status is {status}; {program} ends with {returned}"
        return None


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    readme_path, build, emulator = sys.argv[1], sys.argv[2], sys.argv[4:]
    runs = texts.Runs(build, sys.argv[3].split(","), emulator)
    readme = Readme(readme_path, runs)
    readme.opening()
    readme.own_counts()
    readme.commands()
    readme.releases()
    readme.programs(build, emulator)
    readme.anywhere()
    readme.unread()
    for line, problem in sorted(readme.problems):
        print(f"FAIL [README.md:{line}]: {problem}", file=sys.stderr)
    if readme.problems:
        return 1
    print(f"ok [README.md: {len(runs.programs)} programs' entries and a failed write, as the programs do]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
