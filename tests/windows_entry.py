#!/usr/bin/env python3
"""Checks README.txt's entry for PROGRAM against what the program prints.
The entry's example must be the printed text, less what a page cannot show:
the spaces that end a line, and a line end after the last line. Its
description must name each of those, the empty lines that come first, and
the first character where that is not a space. It must say nothing more of
how lines end. Writes the description, as one line, to DESCRIPTION for
tests/claims.py.

  windows_entry.py README PROGRAM PRINTED DESCRIPTION
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from claims import COUNT_WORDS  # noqa: E402

ORDINALS = ["first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth",
            "tenth"]


def count(n, thing):
    """As cmake/program-outputs.cmake counts: "a space", "two spaces"."""
    if n == 1:
        return f"a {thing}"
    return f"{COUNT_WORDS[n - 1] if n <= len(COUNT_WORDS) else n} {thing}s"


def check(lines, program, text):
    """(the entry's description as one line, its problems) for PROGRAM, whose
    output is TEXT, in README.txt's LINES."""
    ordinals = ORDINALS
    start = lines.index(next(l for l in lines if l.startswith(f"{program}.exe - ")))
    section = []
    for line in lines[start + 2:]:
        if re.match(r"^[a-z_]+\.exe - |^[A-Z][A-Z ]+$", line):
            break
        section.append(line)
    blank = section.index("")
    description = " ".join(l.strip() for l in section[:blank])
    example = [l[4:] for l in section[blank + 1:]]
    while example and example[-1] == "":
        example.pop()
    shown = text.split("\n")
    ends_with_line_end = shown[-1] == ""
    if ends_with_line_end:
        shown.pop()
    problems = []
    if example != [l.rstrip(" ") for l in shown]:
        problems.append(f"its example is not what it prints: {example} against {shown}")
    said = []
    for i, line in enumerate(shown):
        spaces = len(line) - len(line.rstrip(" "))
        last = i == len(shown) - 1
        parts = [count(spaces, "space") if spaces else ""]
        if last and ends_with_line_end:
            parts.append("a line end")
        parts = [p for p in parts if p]
        if parts:
            whose = "line" if len(shown) == 1 else "text" if last else f"{ordinals[i]} line"
            said.append(f"Its {whose} ends with {' and '.join(parts)}")
    for phrase in said:
        if phrase not in description:
            problems.append(f"its description does not say \"{phrase}\"")
    if description.count(" ends with ") != len(said):
        problems.append(f"its description says more of how lines end than {said}")
    empty = len(text) - len(text.lstrip("\n"))
    if empty:
        phrase = "An empty line comes first" if empty == 1 else f"{count(empty, 'empty line').capitalize()} come first"
        if phrase not in description:
            problems.append(f"its description does not say \"{phrase}\"")
    first = re.search(r'begins with "(.)"', description)
    if not empty and text[:1] != " " and (not first or first.group(1) != text[:1]):
        problems.append(f"its description does not say that it begins with \"{text[:1]}\"")
    if first and first.group(1) != text[:1]:
        problems.append(f"it begins with \"{text[:1]}\", not \"{first.group(1)}\"")
    return description, problems


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    readme, program, printed, description_file = sys.argv[1:]
    with open(readme, newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    with open(printed) as f:
        text = f.read()
    description, problems = check(lines, program, text)
    with open(description_file, "w") as f:
        f.write(description + "\n")
    for problem in problems:
        print(f"FAIL [README.txt {program}]: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
