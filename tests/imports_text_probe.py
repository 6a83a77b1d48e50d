#!/usr/bin/env python3
"""Probes of how tests/imports.py reads a disassembly: each row is a line
as GNU objdump or llvm-objdump writes it, for a file format, and whether
imports.py must take it for a system call. A row that it reads otherwise
fails, so that a reader loosened to one objdump's way of writing an
operand (hexadecimal alone, say) fails here in every build, not only in
the build whose objdump writes the other way.

  imports_text_probe.py
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import imports  # noqa: E402

ROWS = [
    # format, line, a system call
    ("elf32-i386", "  8049000:\tint    $0x80", True),
    ("elf32-i386", "  8049000:\tint    $128", True),            # llvm-objdump 14
    ("elf32-i386", "  8049000:\tint    $0x81", True),           # another vector
    ("elf32-i386", "  8049000:\tcall   *%gs:0x10", True),
    ("elf32-i386", "  8049000:\tcalll  *%gs:16", True),         # llvm-objdump 14
    ("elf32-i386", "  8049000:\tsysenter", True),
    ("elf64-x86-64", "  401000:\tsyscall", True),
    ("elf64-x86-64", "  401000:\tcall   401100 <syscall@plt>", False),  # the C library's function
    ("elf64-x86-64", "  401000:\tint3", False),
    ("elf64-littleaarch64", "  401000:\tsvc\t#0x0", True),
    ("elf32-littlearm", "  10000:\tsvc\t0x00000000", True),
    ("elf32-tradlittlemips", "  400000:\tsyscall", True),
    ("elf64-powerpcle", "  10000:\tsc", True),
    ("elf64-littleriscv", "  10000:\tecall", True),
    ("elf64-s390", "  10000:\tsvc\t0", True),
    ("elf64-loongarch", "  10000:\tsyscall     \t0x0", True),
]


def main():
    failures = 0
    for format_name, line, expected in ROWS:
        pattern = next((p for names, p in imports.SYSTEM_CALLS if re.search(names, format_name)), None)
        found = bool(pattern) and bool(imports.system_calls(line + "\n", pattern))
        if found != expected:
            print(f"FAIL [imports text probes] {format_name}: {line.strip()!r} read as "
                  f"{'a system call' if found else 'no system call'}")
            failures += 1
    if failures:
        return 1
    print(f"ok [imports text probes: {len(ROWS)} rows]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
