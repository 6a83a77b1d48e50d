#!/usr/bin/env python3
"""Writes copies of bench/README.md and cmake/processors.txt for the probes
of the cost check (bench/mca_mulmod.py --check --table README --processors
TABLE):

  cost_tables.py LOWER HIGHER PROCESSORS DEBIAN

In LOWER, on each core of a table one shipped row's figure is 0.01 below
its own, and every other figure 99.00: a turn that costs what its table
says is then slower than the best shipped row on every core. Where a table
has several shipped rows, the row lowered turns with the core (the first row
on the first core, the second on the second, and on), so that a check that
reads one row alone, or the worst, passes some core. In HIGHER, every figure is
99.00: only the processor's "most" then bounds the first core. In
PROCESSORS, the most of DEBIAN's row (its debian column) is 0.50, below any
turn, and of every other row 99.00.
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
    """TEXT with, on each core, one shipped row's figure 0.01 lower, and
    every other figure 99.00. Core K lowers shipped row K, counted round the
    table's shipped rows."""
    lines = text.splitlines(keepends=True)
    shipped = []  # the indexes of one table's shipped rows
    for at, line in enumerate(lines + ["<!-- end"]):
        if line.startswith(f"| {SHIPPED}"):
            shipped.append(at)
        elif not line.startswith("| ") and shipped:
            for k, row in enumerate(shipped):
                cells = lines[row].split("|")
                # The cells: "", the loop, "instructions, passes", then a figure a core.
                for core in range(3, len(cells) - 1):
                    figure = float(cells[core])
                    own = (core - 3 - k) % len(shipped) == 0
                    cells[core] = f" {figure - 0.01:.2f} " if own else " 99.00 "
                lines[row] = "|".join(cells)
            shipped = []
        elif line.startswith("| "):
            lines[at] = FIGURE.sub("99.00", line)
    return "".join(lines)


def higher(text):
    return "".join(FIGURE.sub("99.00", line) if line.startswith("| ") else line
                   for line in text.splitlines(keepends=True))


def most_of(text, debian):
    """processors.txt's TEXT with a most of 0.50 in DEBIAN's row, and of
    99.00 in the others."""
    columns = list(processors.rows()[0])
    lines = []
    for line in text.splitlines(keepends=True):
        if line.strip() and not line.startswith("#"):
            cells = line.split("|")
            mine = cells[columns.index("debian")].strip() == debian
            cells[columns.index("most")] = " 0.50 " if mine else " 99.00 "
            line = "|".join(cells)
        lines.append(line)
    return "".join(lines)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    with open(os.path.join(ROOT, "bench", "README.md")) as f:
        readme = f.read()
    with open(processors.TABLE) as f:
        table = f.read()
    for path, text in ((sys.argv[1], lower(readme)), (sys.argv[2], higher(readme)),
                       (sys.argv[3], most_of(table, sys.argv[4]))):
        with open(path, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
