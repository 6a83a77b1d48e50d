#!/usr/bin/env python3
"""Estimates the cycles per pass of mulmod's adding loop on the cores that
llvm-mca has models of, from the built machine code: an estimate of a model,
never a measurement. For one machine at a time, writes its table of
bench/README.md between the lines "<!-- begin mca MACHINE -->" and
"<!-- end mca MACHINE -->", and its figures as results/mca-MACHINE.json.
With --check, holds one built program to its machine's table instead, and
writes nothing: on each core of the table its turn costs at most the best
shipped row, and on the first core (the one its passes were laid for) at
most the processor's "most" of cmake/processors.txt. The tests run it so.
--table names another README to read the tables from, and --processors
another processors.txt to read the rows from; the tests' probes of the check
use both. An llvm-mca that fails or gives no cycles fails the check.

  mca_mulmod.py [--machine MACHINE] [--out DIR] [NAME=PROGRAM ...]
  mca_mulmod.py --check PROGRAM [--table README] [--processors TABLE]

The machines are the rows of cmake/processors.txt with llvm-mca cores, each
named by its passes column; rows of the same passes are one machine. Each
PROGRAM is a program of that machine with a mul_mod_adding of its own; by
default, from each row's build under build/ (its preset's folder), mulmod
(the shipped passes; where the build has it, also mulmod_thumb, as Thumb-2),
and from the first row's build the C++
passes as its compiler makes them (tests/mulmod_loop/mulmod_shape_probe_cpp).
The loop read is mul_mod_adding's turn (its widest loop), taken as a straight
run with every branch as predicted. Its passes are its steps that a branch
on the sum follows (passes_of). A core whose model cannot price the loop is
named, and its figure left out of the table (with --check it fails).
--out (default: bench/) is where README.md and results/ are written.
Settings, in the environment: OBJDUMP (default the cross build's TRIPLE-objdump,
or objdump on such a machine), MCA (default llvm-mca-19, or llvm-mca).
"""
import argparse
import glob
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
sys.path.insert(0, os.path.join(ROOT, "cmake"))
from mulmod_loop_shape import architecture, disassemble, flow, functions, loops, routine  # noqa: E402
import processors  # noqa: E402

ITERATIONS = 1000
SHIPPED = "mulmod's passes"  # how the shipped rows' names begin


def machines():
    """{passes: [rows]}, for the rows with llvm-mca cores."""
    found = {}
    for row in processors.rows():
        if row["mca"] != "-":
            found.setdefault(row["passes"], []).append(row)
    return found


def kinds(rows):
    """{file format: (llvm-mca triple, row)} of a machine's rows; Thumb code
    ("thumb") by the Thumb triple of an ARM processor, and its row."""
    found = {}
    for row in rows:
        triple = row["mca"].split()[0]
        found.setdefault(row["objdump"].split()[0], (triple, row))
        if triple.startswith("arm"):
            found.setdefault("thumb", (re.sub(r"^arm", "thumb", triple), row))
    return found


def cores_of(rows):
    return rows[0]["mca"].replace(",", " ").split()[1:]


def tool(setting, *names):
    for name in ((os.environ.get(setting),) if os.environ.get(setting) else names):
        if name and shutil.which(name):
            return name
    sys.exit(f"mca_mulmod.py: none of {', '.join(n for n in names if n)} found ({setting})")


def passes_of(body):
    """The passes of a turn, in address order: each step (an addition or a
    subtraction of registers) that a branch on the sum follows before the
    next step. A compiler's pass that adds and then may subtract is one pass
    (its subtraction is followed by the counter's branch alone), and each of
    its unrolled passes counts; in a hand-laid turn every step is a pass."""
    def step(i):
        return i.kind == "addsub" and not i.immediate

    sums = {w for i in body if step(i) for w in i.writes}

    def on_sum(at):
        i = body[at]
        if i.counting:
            return False
        if i.reads:
            return bool(set(i.reads) & sums)
        # A branch on the flags: those of the last instruction before it
        # that sets them.
        setter = next((j for j in reversed(body[:at]) if j.flags and j.kind in ("addsub", "compare")), None)
        return setter is not None and not setter.immediate and bool((set(setter.reads) | set(setter.writes)) & sums)

    passes = 0
    for at, i in enumerate(body):
        if not step(i):
            continue
        for later in range(at + 1, len(body)):
            if step(body[later]):
                break
            if body[later].kind == "branch" and on_sum(later):
                passes += 1
                break
    return max(passes, 1)


def widest_loop(objdump, program):
    """The instructions of mul_mod_adding's turn in PROGRAM (its widest loop),
    its passes, and its file format ("thumb" for Thumb code)."""
    text = disassemble(objdump, program)
    arch = architecture(text)
    _, code = routine(functions(text, arch))
    if not code:
        sys.exit(f"mca_mulmod.py: no mul_mod_adding in {program}")
    parts = loops(flow(code))
    if not parts:
        sys.exit(f"mca_mulmod.py: no loop in {program}'s mul_mod_adding")
    body = [code[k] for k in sorted(max(parts, key=len))]
    passes = passes_of(body)
    kind = re.search(r"file format (\S+)", text).group(1)
    # A Windows program is read as the Linux one of its processor.
    row = processors.row_of_format(kind)
    if row:
        kind = row["objdump"].split()[0]
    # Thumb code has 2-byte instructions: some address is not a multiple of 4.
    if kind == "elf32-littlearm" and any(i.address % 4 for i in code):
        kind = "thumb"
    return body, passes, kind, arch


def assembly(body, arch):
    """The loop as llvm-mca reads it: every branch to one label. MIPS's
    delay slots are laid as built: the reader took its empty ones out, which
    come back, and llvm-mca's assembler must not fill them itself."""
    slots = any(i.empty_slot is not None for i in body)
    lines = [".syntax unified" if any(i.mnemonic.startswith("it") for i in body) else "",
             ".set noreorder" if slots else "", ".Lloop:"]
    for i in body:
        operands = re.sub(r"(?:0x)?[0-9a-f]+ <[^>]*>", ".Lloop", i.operands)
        if getattr(arch, "assembler_registers", None):
            operands = re.sub(*arch.assembler_registers, operands)
        lines.append(f"  {i.mnemonic} {operands.replace(',', ', ')}")
        if i.empty_slot:
            lines.append("  nop")
    return "\n".join(lines) + "\n"


class Unpriced(Exception):
    """llvm-mca gave no cycles for a core: its words, which name what it
    could not price."""


def cycles_per_pass(mca, triple, text, core, passes, strict=True):
    run = subprocess.run([mca, f"-mtriple={triple}", f"-mcpu={core}", f"-iterations={ITERATIONS}"],
                         input=text, capture_output=True, text=True)
    total = re.search(r"^Total Cycles:\s+(\d+)", run.stdout, re.M)
    if run.returncode or not total:
        error = " ".join(run.stderr.strip().splitlines()[:2])
        message = f"{mca} gave no cycles for {core} (status {run.returncode}) {error}"
        if not strict:
            raise Unpriced(message)
        sys.exit(f"mca_mulmod.py: {message}")
    total = int(total.group(1))
    return total / ITERATIONS / passes


def figure(cycles):
    """A figure of the table: "-" where the model could not price the loop."""
    return "-" if cycles is None else f"{cycles:.2f}"


def machine_of(kind):
    found = [name for name, rows in machines().items() if kind in kinds(rows)]
    if not found:
        sys.exit(f"mca_mulmod.py: cmake/processors.txt has no llvm-mca cores for {kind}")
    return found[0]


def table(machine, readme_path):
    """The cores of MACHINE's table in README_PATH, and its rows' figures."""
    with open(readme_path) as f:
        readme = f.read()
    region = re.search(rf"<!-- begin mca {machine} -->\n(.*?)<!-- end mca {machine} -->", readme, re.S)
    if not region:
        sys.exit(f"mca_mulmod.py: {readme_path} has no mca {machine} region")
    lines = [line for line in region.group(1).splitlines() if line.startswith("| ")]
    cores = [c.strip() for c in lines[0].strip("|").split("|")[2:]]
    rows = {}
    for line in lines[1:]:
        cells = [c.strip() for c in line.strip("|").split("|")]
        rows[cells[0]] = {core: None if cell == "-" else float(cell) for core, cell in zip(cores, cells[2:])}
    return cores, rows


def shown(path):
    """PATH as the project's own (bench/README.md), where it is in it."""
    path = os.path.abspath(path)
    return os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path


def check(objdump, mca, program, readme_path):
    """Fails PROGRAM's turn where a core of its machine's table runs it slower
    than the table's best shipped figure, or the core its passes were laid
    for slower than the processor's "most" cycles per pass."""
    body, passes, kind, arch = widest_loop(objdump, program)
    machine = machine_of(kind)
    rows_of_machine = machines()[machine]
    cores, rows = table(machine, readme_path)
    home = cores_of(rows_of_machine)[0]
    triple, row = kinds(rows_of_machine)[kind]
    most = float(row["most"]) if row["most"] != "-" else None
    most_source = f"the most of {shown(processors.TABLE)}"
    failures = []
    for core in cores:
        figure = cycles_per_pass(mca, triple, assembly(body, arch), core, passes)
        shipped = [row[core] for name, row in rows.items() if name.startswith(SHIPPED) and row[core] is not None]
        if not shipped:
            sys.exit(f"mca_mulmod.py: {shown(readme_path)}'s mca {machine} table has no figure of {core}")
        best = min(shipped)
        bound, source = best, f"{shown(readme_path)}'s mca {machine} table"
        if core == home and most is not None and most < best:
            bound, source = most, most_source
        print(f"{core}: {figure:.2f} cycles per pass (at most {bound:.2f})")
        if round(figure, 2) > bound:
            failures.append(f"{core} {figure:.2f}, above {bound:.2f}, {source}")
    if failures:
        print(f"FAIL [{program}] cost: " + "; ".join(failures), file=sys.stderr)
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--machine", choices=sorted(machines()), default="aarch64")
    parser.add_argument("--out", default=HERE, help="where README.md and results/ go")
    parser.add_argument("--table", default=os.path.join(HERE, "README.md"), metavar="README",
                        help="with --check: the README whose mca tables bound the turn")
    parser.add_argument("--processors", default=processors.TABLE, metavar="TABLE",
                        help="with --check: the processors.txt whose rows give the cores and most")
    parser.add_argument("--check", metavar="PROGRAM",
                        help="hold PROGRAM's turn to its machine's table, and write nothing")
    parser.add_argument("programs", nargs="*", metavar="NAME=PROGRAM")
    args = parser.parse_args()
    mca = tool("MCA", "llvm-mca-19", "llvm-mca")
    if args.check:
        processors.TABLE = args.processors
        return check(tool("OBJDUMP", "objdump"), mca, args.check, args.table)
    rows_of_machine = machines()[args.machine]
    cores = cores_of(rows_of_machine)
    triples = {kind: triple for kind, (triple, _) in kinds(rows_of_machine).items()}
    build = os.path.join(ROOT, "build")
    programs = []
    for row in rows_of_machine:
        folder = os.path.join(build, row["preset"])
        # The processor's name, where the machine has more than one.
        which = f", {row['name']}" if len(rows_of_machine) > 1 else ""
        if os.path.exists(os.path.join(folder, "tests", "mulmod_thumb")):
            programs += [(f"{SHIPPED} (mulmod_adding_{row['passes']}.hpp){which}, ARM code",
                          os.path.join(folder, "mulmod")),
                         (f"{SHIPPED}{which}, Thumb-2 code",
                          os.path.join(folder, "tests", "mulmod_thumb"))]
        elif row is rows_of_machine[0]:
            programs.append((f"{SHIPPED} (mulmod_adding_{row['passes']}.hpp){which}",
                             os.path.join(folder, "mulmod")))
        else:
            programs.append((f"{SHIPPED}{which}", os.path.join(folder, "mulmod")))
    first = rows_of_machine[0]
    # The compiler of the C++ passes, as CMake found it.
    found = glob.glob(os.path.join(build, first["preset"], "CMakeFiles", "*", "CMakeCXXCompiler.cmake"))
    if not found:
        sys.exit(f"mca_mulmod.py: no build in build/{first['preset']}: configure and build its "
                 "preset first")
    with open(found[0]) as f:
        compiler = f.read()
    compiler_id = re.search(r'CMAKE_CXX_COMPILER_ID "(\w+)"', compiler).group(1)
    compiler_name = "GCC" if compiler_id == "GNU" else compiler_id
    compiler_version = re.search(r'CMAKE_CXX_COMPILER_VERSION "(\d+)', compiler).group(1)
    programs.append((f"the C++ passes, {compiler_name} {compiler_version}",
                     os.path.join(build, first["preset"], "tests", "mulmod_loop",
                                  "mulmod_shape_probe_cpp")))
    programs = [p.split("=", 1) for p in args.programs] or programs
    native = platform.machine() in first["processor"].split(",")
    cross = first["triple"]
    objdump = tool("OBJDUMP", f"{cross}-objdump" if shutil.which(f"{cross}-objdump") else None,
                   "objdump" if native else None)
    version = subprocess.run([mca, "--version"], capture_output=True, text=True).stdout
    version = re.search(r"LLVM version (\S+)", version).group(1)

    rows = []
    for name, program in programs:
        body, passes, kind, arch = widest_loop(objdump, program)
        text = assembly(body, arch)
        figures = {}
        for core in cores:
            try:
                figures[core] = cycles_per_pass(mca, triples[kind], text, core, passes, strict=False)
            except Unpriced as unpriced:
                print(f"{name}: not priced on {core}: {unpriced}", file=sys.stderr)
                figures[core] = None
        where = os.path.abspath(program)
        where = os.path.relpath(where, ROOT) if where.startswith(ROOT + os.sep) else program
        rows.append({"name": name, "program": where,
                     "instructions": len(body), "passes": passes, "cycles": figures})
        print(f"{name}: {len(body)} instructions, {passes} passes: "
              + ", ".join(f"{core} {figure(c)}" for core, c in figures.items()))

    os.makedirs(os.path.join(args.out, "results"), exist_ok=True)
    with open(os.path.join(args.out, "results", f"mca-{args.machine}.json"), "w") as f:
        json.dump({"llvm_mca": version, "iterations": ITERATIONS, "rows": rows}, f, indent=1)
        f.write("\n")
    lines = [f"llvm-mca {version}'s estimate, in cycles per pass (a model, not a measurement):", "",
             "| loop | instructions, passes | " + " | ".join(cores) + " |",
             "|---|---:|" + "---:|" * len(cores)]
    for row in rows:
        lines.append(f"| {row['name']} | {row['instructions']}, {row['passes']} | "
                     + " | ".join(figure(row["cycles"][core]) for core in cores) + " |")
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
