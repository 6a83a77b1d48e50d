#!/usr/bin/env python3
"""Reads the machine code of mulmod's adding loop as built (x86, 32- or 64-bit,
or AArch64), and fails where a pass is not one comparison and one addition,
as a branch.

  mulmod_loop_shape.py OBJDUMP PROGRAM

It checks that
- mul_mod_adding is a function of its own, and the one that main calls: not
  inlined, nor a copy specialised to the program's operands, where the
  compiler may merge passes;
- it holds no select: no cmov, set, sbb or adc on x86; no csel, csinc, csinv,
  csneg, cset, csetm, cinc, cinv or cneg on AArch64;
- in its loops, every straight run of code (from a branch or a branch target
  to the next) that holds a pass is that pass and nothing else: at most two
  no-ops (the padding it runs through), one addition or subtraction between
  registers (the step, whose register is the sum s), at most one step of a
  counter by a constant that leaves s alone, at most one comparison of s, and
  the branch. A pass whose two sums are both formed, two passes merged, or
  any other instruction on the way from s to the next s fails;
- no straight run in a loop runs more than two no-ops, and none jumps over
  padding to a place further on in the same loop: that padding costs a taken
  branch.
"""
import re
import subprocess
import sys

ROUTINE = "_Z14mul_mod_addingiii"  # mul_mod_adding(int, int, int)
MOST_PADDING = 2  # no-ops in one straight run


class Machine:
    """What both kinds of machine code are read alike by: the registers an
    instruction names, and a comparison of two registers."""
    comparison = None  # the mnemonic of a comparison

    @classmethod
    def registers(cls, operands):
        return {cls.family(r) for r in re.findall(cls.register, operands)}

    @classmethod
    def is_comparison(cls, mnemonic, operands):
        return (re.fullmatch(cls.comparison, mnemonic) is not None
                and re.fullmatch(rf"{cls.register},{cls.register}", operands) is not None)


class X86(Machine):
    name = "x86"
    comparison = r"cmp[lq]?"
    selects = re.compile(r"^(cmov|set)[a-z]+$|^(sbb|adc)[lwq]?$")
    register = r"%[a-z0-9]+"
    prefixes = ("data16", "data32", "addr16", "addr32", "cs", "ds", "es", "ss", "rex", "rex.W",
                "bnd", "notrack")
    comment = "#"

    @staticmethod
    def is_branch(mnemonic):
        return mnemonic.startswith(("j", "ret", "loop"))

    @staticmethod
    def is_jump(mnemonic):  # unconditional, to a place in the routine
        return re.fullmatch(r"jmp[lq]?", mnemonic) is not None

    @staticmethod
    def is_call(mnemonic):
        return mnemonic.startswith("call")

    @staticmethod
    def family(register):
        """The register that a name is part of: %al, %ax, %eax, %rax are one."""
        name = register.lstrip("%")
        match = re.fullmatch(r"r(\d+)[dwb]?", name)
        if match:
            return "r" + match.group(1)
        name = re.sub(r"^[re]", "", name) if len(name) == 3 else name
        return {"al": "ax", "ah": "ax", "bl": "bx", "bh": "bx", "cl": "cx", "ch": "cx",
                "dl": "dx", "dh": "dx", "sil": "si", "dil": "di", "bpl": "bp",
                "spl": "sp"}.get(name, name)

    @classmethod
    def step(cls, mnemonic, operands):
        """The register that an addition or subtraction of one register to
        another writes: a pass's step. Not the no-ops that pad code (lea
        0x0(%esi,%eiz,1),%esi), nor a step of a counter by a constant."""
        reg = cls.register
        if re.fullmatch(r"lea[lq]?", mnemonic):
            match = re.fullmatch(rf"\(({reg}),({reg})(,1)?\),({reg})", operands)
            ok = match and "iz" not in match.group(2)
            return cls.family(match.group(4)) if ok else None
        if re.fullmatch(r"(add|sub)[lq]?", mnemonic):
            match = re.fullmatch(rf"{reg},({reg})", operands)
            return cls.family(match.group(1)) if match else None
        return None

    @classmethod
    def counter(cls, mnemonic, operands):
        """The register that a step by a constant writes (sub $0x1,%ecx; dec)."""
        if re.fullmatch(r"(add|sub)[lq]?", mnemonic):
            match = re.fullmatch(rf"\$(0x)?[0-9a-f]+,({cls.register})", operands)
            return cls.family(match.group(2)) if match else None
        if re.fullmatch(r"(dec|inc)[lq]?", mnemonic):
            match = re.fullmatch(rf"({cls.register})", operands)
            return cls.family(match.group(1)) if match else None
        return None

    @classmethod
    def is_padding(cls, mnemonic, operands):
        """A no-op as assemblers pad code with: nop in its forms, xchg %ax,%ax,
        and the moves of a register to itself (lea 0x0(%esi,%eiz,1),%esi, mov
        %esi,%esi)."""
        if mnemonic.startswith("nop") or (mnemonic.startswith("xchg") and operands == "%ax,%ax"):
            return True
        reg = cls.register
        if mnemonic.startswith("lea"):
            match = re.fullmatch(rf"(0x0|)\(({reg})(,%[er]iz(,1)?)?\),({reg})", operands)
            return bool(match) and match.group(2) == match.group(5)
        if mnemonic.startswith("mov"):
            match = re.fullmatch(rf"({reg}),({reg})", operands)
            return bool(match) and match.group(1) == match.group(2)
        return False


class AArch64(Machine):
    name = "AArch64"
    comparison = "cmp"
    selects = re.compile(r"^(csel|csinc|csinv|csneg|cset|csetm|cinc|cinv|cneg)$")
    register = r"\b(?:[wx](?:\d+|zr)|w?sp)\b"
    prefixes = ()
    comment = "//"

    @staticmethod
    def is_branch(mnemonic):
        return re.fullmatch(r"b(\.[a-z]+)?|br|ret|cbn?z|tbn?z", mnemonic) is not None

    @staticmethod
    def is_jump(mnemonic):
        return mnemonic == "b"

    @staticmethod
    def is_call(mnemonic):
        return mnemonic in ("bl", "blr")

    @staticmethod
    def family(register):
        return re.sub(r"^[wx]", "", register)  # w0 and x0 are one

    @classmethod
    def step(cls, mnemonic, operands):
        reg = cls.register
        if re.fullmatch(r"(add|sub)s?", mnemonic):
            match = re.fullmatch(rf"({reg}),({reg}),({reg})", operands)
            return cls.family(match.group(1)) if match else None
        return None

    @classmethod
    def counter(cls, mnemonic, operands):
        if re.fullmatch(r"(add|sub)s?", mnemonic):
            match = re.fullmatch(rf"({cls.register}),({cls.register}),#(0x)?[0-9a-f]+", operands)
            if match and cls.family(match.group(1)) == cls.family(match.group(2)):
                return cls.family(match.group(1))
        return None

    @classmethod
    def is_padding(cls, mnemonic, operands):
        if mnemonic == "nop":
            return True
        if mnemonic == "mov":
            match = re.fullmatch(rf"({cls.register}),({cls.register})", operands)
            return bool(match) and match.group(1) == match.group(2)
        return False


def architecture(disassembly):
    match = re.search(r"file format (\S+)", disassembly)
    kind = match.group(1) if match else "?"
    if "aarch64" in kind:
        return AArch64
    if re.search(r"i386|x86-64|x86_64|coff-i386|pei-", kind):
        return X86
    sys.exit(f"mulmod_loop_shape.py: machine code of a kind it cannot read: {kind}")


def functions(disassembly, arch):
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
            while mnemonic in arch.prefixes:  # a prefix objdump shows apart: the instruction follows
                mnemonic, _, operands = operands.partition(" ")
            if not mnemonic:
                continue
            operands = re.sub(r"\s+", "", operands.split(arch.comment)[0])  # llvm-objdump: "%a, %b"
            current.append((int(instruction.group(1), 16), mnemonic, operands))
    return found


def target(operands):
    match = re.search(r"(?:^|,)(?:0x)?([0-9a-f]+)<", operands)
    return int(match.group(1), 16) if match else None


def pass_faults(arch, run):
    """What in a straight run that holds a step is not part of its pass: no-ops
    before the step (at most MOST_PADDING, as in every run), the step, at most
    one counter step, at most one comparison of s, the branch."""
    steps = [(m, o) for _, m, o in run if arch.step(m, o)]
    if len(steps) > 1:
        return [f"{len(steps)} additions in one straight run: "
                + "; ".join(f"{m} {o}" for m, o in steps)]
    s = arch.step(*steps[0])
    faults = []
    position = 0  # past the padding before the step, bounded as in every run
    while position < len(run) and arch.is_padding(*run[position][1:]):
        position += 1
    rest = run[position + 1:]  # after the step
    counters = comparisons = 0
    for index, (address, mnemonic, operands) in enumerate(rest):
        last = index == len(rest) - 1
        counter = arch.counter(mnemonic, operands)
        if counter is not None and counter != s and counters == 0 and comparisons == 0:
            counters += 1
        elif arch.is_comparison(mnemonic, operands) and s in arch.registers(operands) \
                and comparisons == 0:
            comparisons += 1
        elif last and arch.is_branch(mnemonic):
            pass
        else:
            faults.append(f"{(mnemonic + ' ' + operands).strip()} at {address:x} in a pass of s "
                          f"(register {s})")
    return faults


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: mulmod_loop_shape.py OBJDUMP PROGRAM")
    objdump, program = sys.argv[1:]
    disassembly = subprocess.run([objdump, "-d", "-w", "--no-show-raw-insn", program],
                                 check=True, capture_output=True, text=True).stdout
    arch = architecture(disassembly)
    found = functions(disassembly, arch)
    failures = []
    names = [name for name in found if name.lstrip("_") == ROUTINE.lstrip("_")]
    if not names:
        print(f"FAIL [{program}]: no mul_mod_adding of its own (inlined, or specialised: "
              f"{sorted(n for n in found if ROUTINE in n)})", file=sys.stderr)
        return 1
    name = names[0]
    code = found[name]
    if not code:
        print(f"FAIL [{program}]: no instruction in {name}", file=sys.stderr)
        return 1
    callers = [n for n, body in found.items() if n.lstrip("_") == "main"
               and any(arch.is_call(m) and f"<{name}>" in o for _, m, o in body)]
    if not callers:
        failures.append("main does not call mul_mod_adding")

    for address, mnemonic, operands in code:
        if arch.selects.match(mnemonic):
            failures.append(f"a select at {address:x}: {mnemonic} {operands}")

    # Straight runs of code: each starts at the routine's start, a branch
    # target, or after a branch.
    start, end = code[0][0], code[-1][0]
    leaders = {start}
    loops = []  # (first, last) address of each backward branch's span
    for i, (address, mnemonic, operands) in enumerate(code):
        if arch.is_branch(mnemonic):
            if i + 1 < len(code):
                leaders.add(code[i + 1][0])
            destination = target(operands)
            if destination is not None and start <= destination <= end:
                leaders.add(destination)
                if destination <= address:
                    loops.append((destination, address))
    if not loops:
        failures.append("no loop")

    def loop_of(address):  # the span of every loop that holds the address
        spans = [(f, l) for f, l in loops if f <= address <= l]
        return (min(f for f, _ in spans), max(l for _, l in spans)) if spans else None

    runs, run = [], []
    for instruction in code:
        if instruction[0] in leaders and run:
            runs.append(run)
            run = []
        run.append(instruction)
    runs.append(run)
    passes = 0
    for run in runs:
        loop = loop_of(run[0][0])
        if loop is None:
            continue
        at = f" at {run[0][0]:x}"
        if any(arch.step(m, o) for _, m, o in run):
            passes += 1
            failures.extend(fault + at for fault in pass_faults(arch, run))
        padding = sum(arch.is_padding(m, o) for _, m, o in run)
        if padding > MOST_PADDING:
            failures.append(f"{padding} no-ops run in one straight run{at} (at most {MOST_PADDING})")
        address, mnemonic, operands = run[-1]
        destination = target(operands)
        if arch.is_jump(mnemonic) and destination is not None and address < destination <= loop[1]:
            failures.append(f"padding skipped by a jump at {address:x} to {destination:x}: "
                            "it costs a taken branch")
    if passes == 0:
        failures.append("no addition in any loop")

    for failure in failures:
        print(f"FAIL [{program}]: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"ok [{program}: {arch.name}, {name}, {passes} straight runs each one pass: at most "
          f"{MOST_PADDING} no-ops, the step, the comparison and the branch; no select]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
