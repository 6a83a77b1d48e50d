#!/usr/bin/env python3
"""Estimates the cycles per pass of mulmod's adding loop on the x86, ARM and
RISC-V cores that llvm-mca has models of, from the built machine code: an
estimate of a model, never a measurement. For one machine at a time, writes
its table of bench/README.md between the lines "<!-- begin mca MACHINE -->"
and "<!-- end mca MACHINE -->", and its figures as results/mca-MACHINE.json.
With --check, holds one built program to its machine's table instead, and
writes nothing: on each core of the table its turn costs at most the best
shipped row, and on the first core (the one its passes were laid for) at
most MOST_AT_HOME cycles per pass. The tests run it so.

  mca_mulmod.py [--machine x86|aarch64|arm|riscv64] [--out DIR] [NAME=PROGRAM ...]
  mca_mulmod.py --check PROGRAM

Each PROGRAM is a program of that machine with a mul_mod_adding of its own;
by default the programs that MACHINES lists, under build/. The loop read is
mul_mod_adding's turn (its widest loop), taken as a straight run with every
branch as predicted. Its passes are its steps; a compiler's loop, which has
no step of its own, is one pass a turn. --out (default: bench/) is where
README.md and results/ are written.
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
sys.path.insert(0, os.path.join(ROOT, "tests", "mulmod_loop"))
from mulmod_loop_shape import architecture, disassemble, functions, routine, turn_of  # noqa: E402

ITERATIONS = 1000
MOST_AT_HOME = 1.3  # cycles per pass on the core a pass file was laid for
# Per machine: the file formats objdump names its programs by, each with its
# llvm-mca triple (a Thumb-2 program takes the second ARM one), the names
# uname -m gives it, its cores with a model (the first the one its passes
# were laid for), its shipped programs and the C++ passes, each as a path
# under build/ (its preset's folder first).
MACHINES = {
    "x86": ({"elf64-x86-64": "x86_64", "elf32-i386": "i686", "pei-i386": "i686",
             "pei-x86-64": "x86_64"}, ("x86_64",),
            ("znver4", "znver3", "skylake"),
            (("mulmod's passes (mulmod_adding_x86.hpp), 64-bit", "default/mulmod"),
             ("mulmod's passes, 32-bit", "linux-x86/mulmod"),
             ("the C++ passes, GCC 12", "default/tests/mulmod_loop/mulmod_shape_probe_cpp"))),
    "aarch64": ({"elf64-littleaarch64": "aarch64"}, ("aarch64", "arm64"),
                ("neoverse-v2", "neoverse-v1", "neoverse-n1", "cortex-a76", "cortex-a55"),
                (("mulmod's passes (mulmod_adding_aarch64.hpp)", "linux-arm64/mulmod"),
                 ("the C++ passes, Clang 19",
                  "linux-arm64/tests/mulmod_loop/mulmod_shape_probe_cpp"))),
    "arm": ({"elf32-littlearm": "armv7", "thumb": "thumbv7"}, ("armv7l", "armv8l"),
            ("cortex-a72", "cortex-a57", "cortex-a15", "cortex-a9"),
            (("mulmod's passes (mulmod_adding_arm.hpp), ARM code", "linux-armhf/mulmod"),
             ("mulmod's passes, Thumb-2 code", "linux-armhf/tests/mulmod_thumb"),
             ("the C++ passes, Clang 19",
              "linux-armhf/tests/mulmod_loop/mulmod_shape_probe_cpp"))),
    "riscv64": ({"elf64-littleriscv": "riscv64"}, ("riscv64",),
                ("sifive-p670", "sifive-u74", "sifive-p450"),
                (("mulmod's passes (mulmod_adding_riscv64.hpp)", "linux-riscv64/mulmod"),
                 ("the C++ passes, Clang 19",
                  "linux-riscv64/tests/mulmod_loop/mulmod_shape_probe_cpp"))),
}
SHIPPED = "mulmod's passes"  # how the shipped rows' names begin


def tool(setting, *names):
    for name in ((os.environ.get(setting),) if os.environ.get(setting) else names):
        if name and shutil.which(name):
            return name
    sys.exit(f"mca_mulmod.py: none of {', '.join(n for n in names if n)} found ({setting})")


def widest_loop(objdump, program):
    """The instructions of mul_mod_adding's turn in PROGRAM (its widest loop),
    its passes, and its file format ("thumb" for Thumb code)."""
    text = disassemble(objdump, program)
    arch = architecture(text)
    _, code = routine(functions(text, arch))
    if not code:
        sys.exit(f"mca_mulmod.py: no mul_mod_adding in {program}")
    body = turn_of(code)
    if not body:
        sys.exit(f"mca_mulmod.py: no loop in {program}'s mul_mod_adding")
    # A compiler's loop makes one pass a turn; the hand-laid ones, a pass a
    # step.
    steps = sum(i.kind == "addsub" and not i.immediate for i in body)
    passes = steps if steps > 1 else 1
    kind = re.search(r"file format (\S+)", text).group(1)
    # Thumb code has 2-byte instructions: some address is not a multiple of 4.
    if kind == "elf32-littlearm" and any(i.address % 4 for i in code):
        kind = "thumb"
    return body, passes, kind


def assembly(body):
    """The loop as llvm-mca reads it: every branch to one label."""
    lines = [".syntax unified" if any(i.mnemonic.startswith("it") for i in body) else "", ".Lloop:"]
    for i in body:
        operands = re.sub(r"(?:0x)?[0-9a-f]+ <[^>]*>", ".Lloop", i.operands)
        lines.append(f"  {i.mnemonic} {operands.replace(',', ', ')}")
    return "\n".join(lines) + "\n"


def cycles_per_pass(mca, triple, text, core, passes):
    out = subprocess.run([mca, f"-mtriple={triple}", f"-mcpu={core}", f"-iterations={ITERATIONS}"],
                         input=text, check=True, capture_output=True, text=True).stdout
    total = int(re.search(r"^Total Cycles:\s+(\d+)", out, re.M).group(1))
    return total / ITERATIONS / passes


def machine_of(kind):
    return next(name for name, machine in MACHINES.items() if kind in machine[0])


def table(machine):
    """The cores of MACHINE's table in README.md, and its rows' figures."""
    with open(os.path.join(HERE, "README.md")) as f:
        readme = f.read()
    region = re.search(rf"<!-- begin mca {machine} -->\n(.*?)<!-- end mca {machine} -->", readme, re.S)
    if not region:
        sys.exit(f"mca_mulmod.py: bench/README.md has no mca {machine} region")
    lines = [line for line in region.group(1).splitlines() if line.startswith("| ")]
    cores = [c.strip() for c in lines[0].strip("|").split("|")[2:]]
    rows = {}
    for line in lines[1:]:
        cells = [c.strip() for c in line.strip("|").split("|")]
        rows[cells[0]] = dict(zip(cores, map(float, cells[2:])))
    return cores, rows


def check(objdump, mca, program):
    """Fails PROGRAM's turn where a core of its machine's table runs it slower
    than the table's best shipped figure, or the core its passes were laid
    for slower than MOST_AT_HOME cycles per pass."""
    body, passes, kind = widest_loop(objdump, program)
    machine = machine_of(kind)
    cores, rows = table(machine)
    home = MACHINES[machine][2][0]
    failures = []
    for core in cores:
        figure = cycles_per_pass(mca, MACHINES[machine][0][kind], assembly(body), core, passes)
        best = min(row[core] for name, row in rows.items() if name.startswith(SHIPPED))
        bound = min(best, MOST_AT_HOME) if core == home else best
        print(f"{core}: {figure:.2f} cycles per pass (at most {bound:.2f})")
        if round(figure, 2) > bound:
            failures.append(core)
    if failures:
        print(f"FAIL [{program}] cost: slower than bench/README.md's mca {machine} table on "
              + ", ".join(failures), file=sys.stderr)
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--machine", choices=sorted(MACHINES), default="aarch64")
    parser.add_argument("--out", default=HERE, help="where README.md and results/ go")
    parser.add_argument("--check", metavar="PROGRAM",
                        help="hold PROGRAM's turn to its machine's table, and write nothing")
    parser.add_argument("programs", nargs="*", metavar="NAME=PROGRAM")
    args = parser.parse_args()
    mca = tool("MCA", "llvm-mca-19", "llvm-mca")
    if args.check:
        return check(tool("OBJDUMP", "objdump"), mca, args.check)
    kinds, native_names, cores, shipped = MACHINES[args.machine]
    with open(os.path.join(ROOT, "CMakePresets.json")) as f:
        presets = {p["name"]: p.get("cacheVariables", {}) for p in json.load(f)["configurePresets"]}
    preset = shipped[0][1].split("/")[0]
    cross = presets[preset].get("MODARITH_TRIPLE")
    build = os.path.join(ROOT, "build")
    programs = [p.split("=", 1) for p in args.programs] or [
        (name, os.path.join(build, program)) for name, program in shipped]
    native = platform.machine() in native_names
    objdump = tool("OBJDUMP", f"{cross}-objdump" if cross else None, "objdump" if native else None)
    version = subprocess.run([mca, "--version"], capture_output=True, text=True).stdout
    version = re.search(r"LLVM version (\S+)", version).group(1)

    rows = []
    for name, program in programs:
        body, passes, kind = widest_loop(objdump, program)
        text = assembly(body)
        figures = {core: cycles_per_pass(mca, kinds[kind], text, core, passes) for core in cores}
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
    lines = [f"llvm-mca {version}'s estimate, in cycles per pass (a model, not a measurement):", "",
             "| loop | instructions, passes | " + " | ".join(cores) + " |",
             "|---|---:|" + "---:|" * len(cores)]
    for row in rows:
        lines.append(f"| {row['name']} | {row['instructions']}, {row['passes']} | "
                     + " | ".join(f"{row['cycles'][core]:.2f}" for core in cores) + " |")
    with open(os.path.join(HERE, "README.md")) as f:
        readme = f.read()
    region = re.compile(rf"(<!-- begin mca {args.machine} -->\n).*?(<!-- end mca {args.machine} -->)",
                        re.S)
    if not region.search(readme):
        sys.exit(f"mca_mulmod.py: bench/README.md has no mca {args.machine} region")
    readme = region.sub(lambda m: m.group(1) + "\n".join(lines) + "\n" + m.group(2), readme)
    with open(os.path.join(args.out, "README.md"), "w") as f:
        f.write(readme)
    print(f"wrote {os.path.join(args.out, 'README.md')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
