#!/usr/bin/env python3
"""Holds what README.md says of the programs to the programs as built: each
entry under "## The programs" (its example output, byte for byte, and every
number it states, by tests/claims.py), and the paragraph after them on a
failed write (the message and the exit status of a program whose output
goes to /dev/full).

  readme.py README BUILD_DIR PROGRAMS [EMULATOR ...]

PROGRAMS names the programs, separated by commas; each is BUILD_DIR/NAME,
run with standard input at end of file, through EMULATOR where one is given.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import claims  # noqa: E402

LINE_END = "⏎"


def entries(readme):
    """{program: (description, example output)} and the text after them."""
    section = re.search(r"^## The programs\n(.*?)^## ", readme, re.S | re.M)
    if not section:
        sys.exit("readme.py: README.md has no section \"## The programs\"")
    text = section.group(1)
    found = {}
    for match in re.finditer(r"^\*\*`(\w+)`\*\*: (.*?)\n\n```\n(.*?)```\n", text, re.S | re.M):
        name, description, example = match.groups()
        # Each line of the example ends with the line-end mark, but the last
        # where the output ends without one.
        lines = example.split("\n")[:-1]
        shown = "".join(line[:-1] + "\n" if line.endswith(LINE_END) else line for line in lines)
        found[name] = (" ".join(description.split()), shown)
    after = text[text.rindex("```\n") + 4:]
    return found, " ".join(after.split())


def run(command, stdout):
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=120)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    readme_path, build, emulator = sys.argv[1], sys.argv[2], sys.argv[4:]
    programs = sys.argv[3].split(",")
    with open(readme_path, encoding="utf-8") as f:
        found, after = entries(f.read())
    problems = []
    for name in programs:
        if name not in found:
            problems.append(f"no entry for {name}")
            continue
        description, shown = found[name]
        printed = run(emulator + [os.path.join(build, name)], subprocess.PIPE).stdout.decode()
        if shown != printed:
            problems.append(f"{name}'s example output is {shown!r}; it prints {printed!r}")
        for problem in claims.problems(name, description, printed):
            problems.append(f"{name}'s entry: {problem}")
    # The paragraph on a failed write: the message it quotes and the status.
    match = re.search(r"message such as `([^`]*)` and status (\d+)", after)
    if not match:
        problems.append("no failed write's message and status after the programs")
    else:
        program = match.group(1).split(":")[0]
        with open("/dev/full", "w") as full:
            result = run(emulator + [os.path.join(build, program)], full)
        said = match.group(1) + "\n"
        if result.stderr.decode() != said:
            problems.append(f"a failed write's message is {said!r}; {program} writes "
                            f"{result.stderr.decode()!r}")
        if result.returncode != int(match.group(2)):
            problems.append(f"a failed write's status is {match.group(2)}; {program} ends with "
                            f"{result.returncode}")
    for problem in problems:
        print(f"FAIL [README.md]: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"ok [README.md: {len(programs)} programs' entries and a failed write, as the programs do]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
