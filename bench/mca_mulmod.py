#!/usr/bin/env python3
"""Estimates the cycles per pass of mulmod's adding loop on the cores that
llvm-mca has models of, from the built machine code: an estimate of a model,
never a measurement (no such processor is timed here). For one machine at a
time, writes its table of bench/README.md between the lines
"<!-- begin mca MACHINE -->" and "<!-- end mca MACHINE -->", and its figures
as results/mca-MACHINE.json.

  mca_mulmod.py [--machine MACHINE] [--out DIR] [NAME=PROGRAM ...]

The machines are the rows of cmake/processors.txt with llvm-mca cores, each
named by its passes (aarch64, arm, riscv64, power, s390x, mips). Each PROGRAM
is a program of that machine with a mul_mod_adding of its own; by default the
cross build's mulmod (the shipped passes; where the build has it, also
mulmod_thumb, as Thumb-2) and its tests/mulmod_shape_probe_cpp (the C++
passes as Clang makes them). The loop read is the widest one in
mul_mod_adding, taken as a straight run with every branch as predicted: the
column of passes it falls through, or the compiler's loop body. Its passes
are its selects where it has some (one per pass), else its steps; where
tests/mulmod_loop_shape.py cannot read the machine, its marks of a pass.
--out (default: bench/) is where README.md and results/ are written.
Settings, in the environment: OBJDUMP (default the cross build's TRIPLE-objdump,
or objdump on such a machine), MCA (default llvm-mca-19, or llvm-mca).
"""
import argparse
import json
import os
import platform
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(ROOT, "tests"))
from mulmod_loop_shape import ROUTINE, Instruction, architecture, functions, target  # noqa: E402

ITERATIONS = 1000
# Where tests/mulmod_loop_shape.py has no reader of a machine: a pattern of
# the mnemonics that mark a pass (one per pass in the shipped passes and in
# Clang's loops: a comparison of s, or on MIPS a branch on a sign), objdump's
# options, and a pattern of the registers as objdump names them with its
# replacement as llvm-mca reads them.
PLAIN = {"power": ("cmpw", [], (r"\b(c?r\d+)\b", r"%\1")),
         "s390x": ("cr", [], None),
         "mips": ("slt|bltz|bgez", ["-M", "gpr-names=numeric"], None)}
# The machines whose branches have a delay slot, the instruction after the
# branch, which runs whether or not it is taken. Their loops go to llvm-mca
# under ".set noreorder", as the shipped passes are assembled: else its
# assembler adds a nop after every branch, which the built code does not have.
DELAY_SLOTS = {"mips"}


def processors():
    """The rows of cmake/processors.txt, as dictionaries by column."""
    columns = ("debian triple processor qemu class data machine flags objdump name mca passes "
               "guard").split()
    table = []
    with open(os.path.join(ROOT, "cmake", "processors.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                cells = [cell.strip() for cell in line.split("|")]
                if len(cells) != len(columns):
                    sys.exit(f"mca_mulmod.py: cmake/processors.txt: not {len(columns)} columns: {line}")
                table.append(dict(zip(columns, cells)))
    return table


def machines():
    """Per machine with llvm-mca cores: its row of cmake/processors.txt."""
    return {row["passes"]: row for row in processors() if row["mca"] != "-"}


def tool(setting, *names):
    for name in ((os.environ.get(setting),) if os.environ.get(setting) else names):
        if name and shutil.which(name):
            return name
    sys.exit(f"mca_mulmod.py: none of {', '.join(n for n in names if n)} found ({setting})")


def widest_loop(objdump, program, machine):
    """The instructions of the widest loop of mul_mod_adding in PROGRAM, its
    passes, and whether it is Thumb code."""
    comparison, options, registers = PLAIN.get(machine, (None, [], None))
    command = [objdump, "-d", "-w", "--no-show-raw-insn", *options, program]
    text = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    try:
        arch = architecture(text)
    except SystemExit:
        if not comparison:
            raise
        arch = None
    if arch:
        code = next((body for name, body in functions(text, arch).items()
                     if name.lstrip("_") == ROUTINE.lstrip("_")), None)
    else:
        code = plain_routine(text, registers)
    if not code:
        sys.exit(f"mca_mulmod.py: no mul_mod_adding in {program}")
    spans = [(i.target, i.address) for i in code
             if i.kind in ("branch", "jump") and i.target is not None and i.target <= i.address]
    if not spans:
        sys.exit(f"mca_mulmod.py: no loop in {program}'s mul_mod_adding")
    first, last = max(spans, key=lambda span: span[1] - span[0])
    body = [i for i in code if first <= i.address <= last]
    if arch:
        passes = sum(i.select for i in body) or sum(i.kind == "step" for i in body)
    else:
        passes = sum(bool(re.fullmatch(comparison, i.mnemonic)) for i in body)
        if machine in DELAY_SLOTS:  # the last branch's slot runs on every turn too
            body += [i for i in code if i.address > last][:1]
    # Thumb code has 2-byte instructions: some address is not a multiple of 4.
    thumb = any(i.address % 4 for i in code)
    return body, passes, thumb


def plain_routine(text, registers):
    """mul_mod_adding's instructions, each a branch where it names a place in
    the routine, for a machine that the guard does not read; registers, where
    given, is a pattern of register names and its replacement."""
    code, inside = [], False
    for line in text.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if header:
            inside = header.group(1).lstrip("_") == ROUTINE.lstrip("_")
            continue
        instruction = re.match(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if inside and instruction:
            operands = re.sub(r"\s+", "", instruction.group(3))
            operands = re.sub(r"([0-9a-f])<", r"\1 <", operands)
            if registers:
                operands = re.sub(*registers, operands)
            i = Instruction(int(instruction.group(1), 16), instruction.group(2), operands)
            i.target = target(operands)
            i.kind = "branch" if i.target is not None else "other"
            code.append(i)
    return code


def assembly(body, machine):
    """The loop as llvm-mca reads it: every branch to one label."""
    lines = [".syntax unified" if any(i.mnemonic.startswith("it") for i in body) else "",
             ".set noreorder" if machine in DELAY_SLOTS else "", ".Lloop:"]
    for i in body:
        operands = re.sub(r"(?:0x)?[0-9a-f]+ <[^>]*>", ".Lloop", i.operands)
        lines.append(f"  {i.mnemonic} {operands.replace(',', ', ')}")
    return "\n".join(lines) + "\n"


def cycles_per_pass(mca, triple, text, core, passes):
    out = subprocess.run([mca, f"-mtriple={triple}", f"-mcpu={core}", f"-iterations={ITERATIONS}"],
                         input=text, check=True, capture_output=True, text=True).stdout
    total = int(re.search(r"^Total Cycles:\s+(\d+)", out, re.M).group(1))
    return total / ITERATIONS / passes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    table = machines()
    parser.add_argument("--machine", choices=sorted(table), default="aarch64")
    parser.add_argument("--out", default=HERE, help="where README.md and results/ go")
    parser.add_argument("programs", nargs="*", metavar="NAME=PROGRAM")
    args = parser.parse_args()
    row = table[args.machine]
    mca_triple, *cores = row["mca"].replace(",", " ").split()
    # Thumb-2 code, where the build has some, by the Thumb triple of the same processor.
    thumb_triple = re.sub(r"^arm", "thumb", mca_triple)
    cross = row["triple"]
    build = os.path.join(ROOT, "build", "linux-" + row["debian"])
    passes_file = f"mulmod_adding_{row['passes']}.hpp"
    shipped = [(f"mulmod's passes ({passes_file})", "mulmod")]
    if os.path.exists(os.path.join(build, "tests", "mulmod_thumb")):
        shipped = [(shipped[0][0] + ", ARM code", "mulmod"),
                   ("mulmod's passes, Thumb-2 code", "tests/mulmod_thumb")]
    programs = [p.split("=", 1) for p in args.programs] or [
        (name, os.path.join(build, program)) for name, program in shipped] + [
        ("the C++ passes, Clang 19", os.path.join(build, "tests", "mulmod_shape_probe_cpp"))]
    native = platform.machine() in row["processor"].split(",")
    objdump = tool("OBJDUMP", f"{cross}-objdump", "objdump" if native else None)
    mca = tool("MCA", "llvm-mca-19", "llvm-mca")
    version = subprocess.run([mca, "--version"], capture_output=True, text=True).stdout
    version = re.search(r"LLVM version (\S+)", version).group(1)

    rows = []
    for name, program in programs:
        body, passes, thumb = widest_loop(objdump, program, args.machine)
        triple = thumb_triple if thumb else mca_triple
        text = assembly(body, args.machine)
        figures = {core: cycles_per_pass(mca, triple, text, core, passes) for core in cores}
        where = os.path.abspath(program)
        where = os.path.relpath(where, ROOT) if where.startswith(ROOT + os.sep) else program
        rows.append({"name": name, "program": where,
                     "instructions": len(body), "passes": passes, "cycles": figures})
        print(f"{name}: {len(body)} instructions, {passes} passes: "
              + ", ".join(f"{core} {c:.2f}" for core, c in figures.items()))

    os.makedirs(os.path.join(args.out, "results"), exist_ok=True)
    with open(os.path.join(args.out, "results", f"mca-{args.machine}.json"), "w") as f:
        json.dump({"llvm_mca": version, "iterations": ITERATIONS, "rows": rows}, f, indent=1)
        f.write("\n")
    table = [f"llvm-mca {version}'s estimate, in cycles per pass (a model, not a measurement):", "",
             "| loop | instructions, passes | " + " | ".join(cores) + " |",
             "|---|---:|" + "---:|" * len(cores)]
    for row in rows:
        table.append(f"| {row['name']} | {row['instructions']}, {row['passes']} | "
                     + " | ".join(f"{row['cycles'][core]:.2f}" for core in cores) + " |")
    with open(os.path.join(HERE, "README.md")) as f:
        readme = f.read()
    region = re.compile(rf"(<!-- begin mca {args.machine} -->\n).*?(<!-- end mca {args.machine} -->)",
                        re.S)
    if not region.search(readme):
        sys.exit(f"mca_mulmod.py: bench/README.md has no mca {args.machine} region")
    readme = region.sub(lambda m: m.group(1) + "\n".join(table) + "\n" + m.group(2), readme)
    with open(os.path.join(args.out, "README.md"), "w") as f:
        f.write(readme)
    print(f"wrote {os.path.join(args.out, 'README.md')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
