#!/usr/bin/env python3
"""Checks what the pages of docs/ say of how the programs end. A signal
that a page names must be one that a statement of package/statements.txt
names, which the statement's cases prove; an exit status there fails,
since the README and the package's texts state them, and their checks read
them. The rest of the pages is prose, free to edit.

  docs_words.py [ROOT]

Prints "ok [...]", or a line "FAIL [PAGE:LINE]: ..." for each fault.
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import claims  # noqa: E402


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with open(os.path.join(root, "package", "statements.txt"), encoding="utf-8") as f:
        statements = "".join(line for line in f if not line.startswith("#"))
    proved = set(re.findall(r"\bSIG[A-Z0-9]+\b", statements))
    pages = sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    if not pages or not proved:
        print(f"FAIL [docs]: no pages in {root}/docs, or no signal in package/statements.txt")
        return 1
    faults = []
    for page in pages:
        name = os.path.relpath(page, root)
        with open(page, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for match in claims.SIGNALS_AND_STATUSES.finditer(line):
                    said = match.group(0)
                    if said.upper() in proved and said.startswith("SIG"):
                        continue
                    why = (f"{said}, which no statement of package/statements.txt names"
                           if said.upper().startswith("SIG") else
                           f"\"{said}\": an exit status, which the README and package/statements.txt state")
                    faults.append(f"FAIL [{name}:{number}]: {why}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print(f"ok [docs: {len(pages)} pages name only the signals that the statements prove, "
          f"{', '.join(sorted(proved))}, and no exit status]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
