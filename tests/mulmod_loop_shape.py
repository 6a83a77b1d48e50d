#!/usr/bin/env python3
"""Reads the machine code of mulmod's adding loop as built, and fails where it
is not one comparison and one addition a pass, as a branch.

  mulmod_loop_shape.py OBJDUMP PROGRAM

It checks that
- mul_mod_adding is a function of its own, and the one that main calls: not
  inlined, nor a copy specialised to the program's operands, where the
  compiler may merge passes;
- it holds no select: no cmov, set, sbb or adc;
- in its loops, no straight run of code (from a branch or a branch target to
  the next) holds more than one addition or subtraction between registers: a
  pass whose two sums are both formed, or two passes merged, would;
- nor more than two no-ops: the padding that a pass runs through, which an
  assembler left to itself may make of 22 one-byte no-ops.
"""
import re
import subprocess
import sys

ROUTINE = "_Z14mul_mod_addingiii"  # mul_mod_adding(int, int, int)
SELECTS = re.compile(r"^(cmov|set)[a-z]+$|^(sbb|adc)[lwq]?$")
ADDITIONS = re.compile(r"^(add|sub|lea)[lq]?$")
REGISTER = r"%[a-z0-9]+"
PREFIXES = ("data16", "data32", "addr16", "addr32", "cs", "ds", "es", "ss", "rex", "rex.W", "bnd",
            "notrack")
MOST_PADDING = 2  # no-ops in one straight run


def functions(disassembly):
    """{symbol: [(address, mnemonic, operands)]} from objdump -d (GNU or LLVM)."""
    found, current = {}, None
    for line in disassembly.splitlines():
        header = re.match(r"^([0-9a-f]+) <(.+)>:$", line)
        if header:
            current = found.setdefault(header.group(2), [])
            continue
        instruction = re.match(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if instruction and current is not None:
            mnemonic, operands = instruction.group(2), instruction.group(3)
            while mnemonic in PREFIXES:  # a prefix objdump shows apart: the instruction follows
                mnemonic, _, operands = operands.partition(" ")
            if not mnemonic:
                continue
            operands = re.sub(r"\s+", "", operands.split("#")[0])  # llvm-objdump: "%a, %b"
            current.append((int(instruction.group(1), 16), mnemonic, operands))
    return found


def target(operands):
    match = re.match(r"^(0x)?([0-9a-f]+)<", operands)
    return int(match.group(2), 16) if match else None


def is_pass_addition(mnemonic, operands):
    """An addition or subtraction of one register to another: a pass's step.
    Not the no-ops that pad code (lea 0x0(%esi,%eiz,1),%esi), nor a step of a
    counter by a constant."""
    if not ADDITIONS.match(mnemonic):
        return False
    if mnemonic.startswith("lea"):
        match = re.fullmatch(rf"(-?0x[0-9a-f]+|)\(({REGISTER}),({REGISTER})(,1)?\),{REGISTER}", operands)
        return bool(match) and match.group(1) == "" and "iz" not in match.group(3)
    return bool(re.fullmatch(rf"{REGISTER},{REGISTER}", operands))


def is_padding(mnemonic, operands):
    """A no-op as assemblers pad code with: nop in its forms, xchg %ax,%ax, and
    the moves of a register to itself (lea 0x0(%esi,%eiz,1),%esi, mov %esi,%esi)."""
    if mnemonic.startswith("nop") or (mnemonic.startswith("xchg") and operands == "%ax,%ax"):
        return True
    if mnemonic.startswith("lea"):
        match = re.fullmatch(rf"(0x0|)\(({REGISTER})(,%[er]iz(,1)?)?\),({REGISTER})", operands)
        return bool(match) and match.group(2) == match.group(5)
    if mnemonic.startswith("mov"):
        match = re.fullmatch(rf"({REGISTER}),({REGISTER})", operands)
        return bool(match) and match.group(1) == match.group(2)
    return False


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: mulmod_loop_shape.py OBJDUMP PROGRAM")
    objdump, program = sys.argv[1:]
    disassembly = subprocess.run([objdump, "-d", "-w", "--no-show-raw-insn", program],
                                 check=True, capture_output=True, text=True).stdout
    found = functions(disassembly)
    failures = []
    names = [name for name in found if name.lstrip("_") == ROUTINE.lstrip("_")]
    if not names:
        print(f"FAIL [{program}]: no mul_mod_adding of its own (inlined, or specialised: "
              f"{sorted(n for n in found if ROUTINE in n)})", file=sys.stderr)
        return 1
    name = names[0]
    code = found[name]
    callers = [n for n, body in found.items() if n.lstrip("_") == "main"
               and any(m.startswith("call") and f"<{name}>" in o for _, m, o in body)]
    if not callers:
        failures.append("main does not call mul_mod_adding")

    for address, mnemonic, operands in code:
        if SELECTS.match(mnemonic):
            failures.append(f"a select at {address:x}: {mnemonic} {operands}")

    # Straight runs of code: each starts at the routine's start, a branch
    # target, or after a branch.
    start, end = code[0][0], code[-1][0]
    leaders = {start}
    loops = []  # (first, last) address of each backward jump's span
    for i, (address, mnemonic, operands) in enumerate(code):
        if mnemonic.startswith("j") or mnemonic.startswith("ret"):
            if i + 1 < len(code):
                leaders.add(code[i + 1][0])
            destination = target(operands)
            if destination is not None and start <= destination <= end:
                leaders.add(destination)
                if destination <= address:
                    loops.append((destination, address))
    if not loops:
        failures.append("no loop")
    in_loop = lambda address: any(first <= address <= last for first, last in loops)
    runs, run = [], []
    for instruction in code:
        if instruction[0] in leaders and run:
            runs.append(run)
            run = []
        run.append(instruction)
    runs.append(run)
    passes = 0
    for run in runs:
        if not in_loop(run[0][0]):
            continue
        additions = [f"{m} {o}" for _, m, o in run if is_pass_addition(m, o)]
        passes += len(additions) > 0
        if len(additions) > 1:
            failures.append(f"{len(additions)} additions in one straight run at {run[0][0]:x}: "
                            + "; ".join(additions))
        padding = sum(is_padding(m, o) for _, m, o in run)
        if padding > MOST_PADDING:
            failures.append(f"{padding} no-ops run in one straight run at {run[0][0]:x} "
                            f"(at most {MOST_PADDING})")
    if passes == 0:
        failures.append("no addition in any loop")

    for failure in failures:
        print(f"FAIL [{program}]: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"ok [{program}: {name}, {passes} straight runs of one addition and at most "
          f"{MOST_PADDING} no-ops each, no select]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
