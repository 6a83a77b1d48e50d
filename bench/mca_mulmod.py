#!/usr/bin/env python3
"""Estimates the cycles a pass of mulmod's adding loop on AArch64 cores from
the built machine code, with llvm-mca's models: an estimate of a model, never
a measurement (no AArch64 processor is timed here). Writes the table of
bench/README.md between its "<!-- begin mca -->" and "<!-- end mca -->" lines,
and the figures as results/mca-aarch64.json.

  mca_mulmod.py [--out DIR] [NAME=PROGRAM ...]

Each PROGRAM is an AArch64 program with a mul_mod_adding of its own; by
default build/linux-arm64's mulmod (the shipped passes) and its
tests/mulmod_shape_probe_cpp (the C++ passes as Clang makes them). The loop
read is the widest one in mul_mod_adding, taken as a straight run with every
branch as predicted: the column of passes it falls through, or the
compiler's loop body. Its passes are its selects where it has some (one a
pass), else its additions between registers. --out (default: bench/) is
where README.md and results/ are written.
Settings, in the environment: OBJDUMP (default aarch64-linux-gnu-objdump, or
objdump on an AArch64 machine), MCA (default llvm-mca-19, or llvm-mca).
"""
import json
import os
import platform
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from mulmod_loop_shape import ROUTINE, AArch64, architecture, functions, target  # noqa: E402

CORES = ("neoverse-v2", "neoverse-v1", "neoverse-n1", "cortex-a76", "cortex-a55")
ITERATIONS = 1000


def tool(setting, *names):
    for name in ((os.environ.get(setting),) if os.environ.get(setting) else names):
        if name and shutil.which(name):
            return name
    sys.exit(f"mca_mulmod.py: none of {', '.join(n for n in names if n)} found ({setting})")


def widest_loop(objdump, program):
    """The instructions of the widest loop of mul_mod_adding in PROGRAM, and
    its passes."""
    text = subprocess.run([objdump, "-d", "-w", "--no-show-raw-insn", program], check=True,
                          capture_output=True, text=True).stdout
    if architecture(text) is not AArch64:
        sys.exit(f"mca_mulmod.py: {program} is not an AArch64 program")
    code = next((body for name, body in functions(text, AArch64).items()
                 if name.lstrip("_") == ROUTINE.lstrip("_")), None)
    if not code:
        sys.exit(f"mca_mulmod.py: no mul_mod_adding in {program}")
    spans = []
    for address, mnemonic, operands in code:
        destination = target(operands)
        if AArch64.is_branch(mnemonic) and destination is not None and destination <= address:
            spans.append((destination, address))
    if not spans:
        sys.exit(f"mca_mulmod.py: no loop in {program}'s mul_mod_adding")
    first, last = max(spans, key=lambda span: span[1] - span[0])
    body = [(m, o) for a, m, o in code if first <= a <= last]
    selects = sum(bool(AArch64.selects.match(m)) for m, _ in body)
    steps = sum(AArch64.step(m, o) is not None for m, o in body)
    return body, selects or steps


def assembly(body):
    """The loop as llvm-mca reads it: every branch to one label."""
    lines = [".Lloop:"]
    for mnemonic, operands in body:
        operands = re.sub(r"(?:0x)?[0-9a-f]+<[^>]*>", ".Lloop", operands)
        lines.append(f"  {mnemonic} {operands.replace(',', ', ')}")
    return "\n".join(lines) + "\n"


def cycles_a_pass(mca, text, core, passes):
    out = subprocess.run([mca, "-mtriple=aarch64", f"-mcpu={core}", f"-iterations={ITERATIONS}"],
                         input=text, check=True, capture_output=True, text=True).stdout
    total = int(re.search(r"^Total Cycles:\s+(\d+)", out, re.M).group(1))
    return total / ITERATIONS / passes


def main():
    args = sys.argv[1:]
    out = HERE
    if args[:1] == ["--out"]:
        if len(args) < 2:
            sys.exit(__doc__)
        out, args = args[1], args[2:]
    build = os.path.join(HERE, "..", "build", "linux-arm64")
    programs = [a.split("=", 1) for a in args] or [
        ("mulmod's passes (mulmod_adding_aarch64.hpp)", os.path.join(build, "mulmod")),
        ("the C++ passes, Clang 19", os.path.join(build, "tests", "mulmod_shape_probe_cpp"))]
    native = platform.machine() in ("aarch64", "arm64")
    objdump = tool("OBJDUMP", "aarch64-linux-gnu-objdump", "objdump" if native else None)
    mca = tool("MCA", "llvm-mca-19", "llvm-mca")
    version = subprocess.run([mca, "--version"], capture_output=True, text=True).stdout
    version = re.search(r"LLVM version (\S+)", version).group(1)

    rows = []
    for name, program in programs:
        body, passes = widest_loop(objdump, program)
        text = assembly(body)
        figures = {core: cycles_a_pass(mca, text, core, passes) for core in CORES}
        root = os.path.abspath(os.path.join(HERE, ".."))
        where = os.path.abspath(program)
        where = os.path.relpath(where, root) if where.startswith(root + os.sep) else program
        rows.append({"name": name, "program": where,
                     "instructions": len(body), "passes": passes, "cycles": figures})
        print(f"{name}: {len(body)} instructions, {passes} passes: "
              + ", ".join(f"{core} {c:.2f}" for core, c in figures.items()))

    os.makedirs(os.path.join(out, "results"), exist_ok=True)
    with open(os.path.join(out, "results", "mca-aarch64.json"), "w") as f:
        json.dump({"llvm_mca": version, "iterations": ITERATIONS, "rows": rows}, f, indent=1)
        f.write("\n")
    table = [f"llvm-mca {version}'s estimate, in cycles a pass (a model, not a measurement):", "",
             "| loop | instructions, passes | " + " | ".join(CORES) + " |",
             "|---|---:|" + "---:|" * len(CORES)]
    for row in rows:
        table.append(f"| {row['name']} | {row['instructions']}, {row['passes']} | "
                     + " | ".join(f"{row['cycles'][core]:.2f}" for core in CORES) + " |")
    with open(os.path.join(HERE, "README.md")) as f:
        readme = f.read()
    region = re.compile(r"(<!-- begin mca -->\n).*?(<!-- end mca -->)", re.S)
    if not region.search(readme):
        sys.exit("mca_mulmod.py: bench/README.md has no mca region")
    readme = region.sub(lambda m: m.group(1) + "\n".join(table) + "\n" + m.group(2), readme)
    with open(os.path.join(out, "README.md"), "w") as f:
        f.write(readme)
    print(f"wrote {os.path.join(out, 'README.md')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
