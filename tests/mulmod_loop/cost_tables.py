#!/usr/bin/env python3
"""Writes copies of bench/README.md and cmake/processors.txt for the probes
of the cost check (bench/mca_mulmod.py --check --table README --processors
TABLE):

  cost_tables.py LOWER HIGHER PROCESSORS

In LOWER, every figure of a table's shipped rows is 0.01 below its own, and
of its other rows 99.00: a turn that costs what its table says is then
slower than the best shipped row on every core. In HIGHER, every figure is
99.00: only the processor's "most" then bounds the first core. In
PROCESSORS, every row's most is 0.50, below any turn.
"""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bench"))
sys.path.insert(0, os.path.join(ROOT, "cmake"))
from mca_mulmod import SHIPPED  # noqa: E402
import processors  # noqa: E402

FIGURE = re.compile(r"\b\d+\.\d+\b")


def lower(text):
    """TEXT with the shipped rows' figures 0.01 lower, and the others 99.00."""
    lines = []
    for line in text.splitlines(keepends=True):
        if line.startswith(f"| {SHIPPED}"):
            line = FIGURE.sub(lambda m: f"{float(m.group(0)) - 0.01:.2f}", line)
        elif line.startswith("| "):
            line = FIGURE.sub("99.00", line)
        lines.append(line)
    return "".join(lines)


def higher(text):
    return "".join(FIGURE.sub("99.00", line) if line.startswith("| ") else line
                   for line in text.splitlines(keepends=True))


def most_of_all(text, most):
    """processors.txt's TEXT with MOST in every row's most column."""
    column = list(processors.rows()[0]).index("most")
    lines = []
    for line in text.splitlines(keepends=True):
        if line.strip() and not line.startswith("#"):
            cells = line.split("|")
            cells[column] = f" {most} "
            line = "|".join(cells)
        lines.append(line)
    return "".join(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    with open(os.path.join(ROOT, "bench", "README.md")) as f:
        readme = f.read()
    with open(processors.TABLE) as f:
        table = f.read()
    for path, text in ((sys.argv[1], lower(readme)), (sys.argv[2], higher(readme)),
                       (sys.argv[3], most_of_all(table, "0.50"))):
        with open(path, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
