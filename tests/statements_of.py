#!/usr/bin/env python3
"""Prints the statements that the source of a text takes from
package/statements.txt (as @STATEMENT_NAME@), one line each: its words, "|",
and the cases of tests/e2e.sh that prove it. A statement that
statements.txt does not hold fails.

  statements_of.py SOURCE
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from claims import statement_entries  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    statements = statement_entries()
    with open(sys.argv[1]) as f:
        taken = re.findall(r"@STATEMENT_([a-z0-9_]+)@", f.read())
    for name in taken:
        if name not in statements:
            sys.exit(f"{sys.argv[1]} takes @STATEMENT_{name}@, which package/statements.txt does not hold")
        cases, words = statements[name]
        print(words + "|" + " ".join(cases))


if __name__ == "__main__":
    main()
