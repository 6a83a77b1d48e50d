#!/usr/bin/env python3
"""Writes two copies of bench/README.md for the probes of the cost check
(bench/mca_mulmod.py --check --table README):

  cost_tables.py LOWER HIGHER

In LOWER, every figure of a table's first shipped row is 0.50, of its other
shipped rows 98.00, and of its other rows 99.00: any turn is then slower
than the table's best shipped row on every core. In HIGHER, every figure is
99.00: only the processor's "most" then bounds the first core.
"""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from mca_mulmod import SHIPPED  # noqa: E402

FIGURE = re.compile(r"\b\d+\.\d+\b")


def filled(text, best, shipped, other):
    lines, first = [], True
    for line in text.splitlines(keepends=True):
        if not line.startswith("| "):
            first = True  # a table ends
        elif line.startswith(f"| {SHIPPED}"):
            line, first = FIGURE.sub(best if first else shipped, line), False
        else:
            line = FIGURE.sub(other, line)
        lines.append(line)
    return "".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(os.path.join(ROOT, "bench", "README.md")) as f:
        text = f.read()
    for path, best, shipped in ((sys.argv[1], "0.50", "98.00"), (sys.argv[2], "99.00", "99.00")):
        with open(path, "w") as f:
            f.write(filled(text, best, shipped, "99.00"))


if __name__ == "__main__":
    main()
