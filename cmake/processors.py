"""The rows of processors.txt, beside this file, for the Python scripts.

The columns are named by the table's header: the last comment line before
its first row. processors.txt says what each column holds.
"""
import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "processors.txt")


def rows():
    """Each row as {column: value}, in the table's order."""
    with open(TABLE) as f:
        lines = f.read().splitlines()
    first = next(k for k, line in enumerate(lines) if line.strip() and not line.startswith("#"))
    header = [line for line in lines[:first] if line.startswith("#")][-1]
    columns = [c.strip() for c in header.lstrip("#").split("|")]
    found = []
    for line in lines[first:]:
        if not line.strip() or line.startswith("#"):
            continue
        cells = [c.strip() for c in line.split("|")]
        if len(cells) != len(columns):
            raise SystemExit(f"{TABLE}: {len(cells)} columns, not {len(columns)}, in: {line}")
        found.append(dict(zip(columns, cells)))
    return found


def row_of_format(kind):
    """The row of objdump's file format KIND: the first of its objdump
    column. A Windows program (pei-ARCH) is the row whose ELF format ends in
    -ARCH: the same processor's. None where no row has it."""
    for row in rows():
        elf = row["objdump"].split()[0]
        if elf == kind or (kind.startswith("pei-") and elf.endswith(kind[len("pei"):])):
            return row
    return None
