#!/usr/bin/env python3
"""Reads the machine code of mulmod's adding loop as built (x86, 32- or 64-bit;
64- or 32-bit ARM, as ARM or Thumb-2 code; 64-bit RISC-V) and fails where a
pass is more than one comparison and one addition, as a branch.

  mulmod_loop_shape.py OBJDUMP PROGRAM

The loop runs at the speed of what carries the sum s from one pass to the
next. So the check holds mul_mod_adding to these rules, each failure naming
its rule:

  own        mul_mod_adding is a function of its own (not inlined), and
  called     main calls it;
  loop       it has loops, and each holds a step: an addition or subtraction
             of another register to s, the sum's register;
  writes-s   in a loop, only a step writes s;
  others     every other instruction in a loop is a branch, a no-op (the
             machine's nop, naming no register), a step of a counter by a
             constant, or a comparison of s or of a counter: it writes only
             the counters or the flags;
  select     no instruction in a loop is a select (cmov, set, sbb and adc on
             x86; csel and its aliases on AArch64; a predicated instruction
             or an it block on 32-bit ARM; czero on RISC-V);
  one-step   every path through a loop, fall-through and taken, goes from
             one step to the next through exactly one comparison of s and at
             most MOST_PADDING no-ops, and never round a cycle without a step;
  jump       no unconditional jump goes forward within its loop: the taken
             branch would cost more than the padding it skips;
  width      the step, and the comparison where the machine has 32-bit ones,
             work on 32 bits (the upper half of a 64-bit register that holds
             a 32-bit operand is unspecified).

The tests give it a probe program for each rule (tests/loop_shape_probe.cpp),
which it must fail by that rule's name.
"""
import re
import subprocess
import sys

ROUTINE = "_Z14mul_mod_addingiii"  # mul_mod_adding(int, int, int)
MOST_PADDING = 2  # no-ops from one step to the next


class Instruction:
    """One instruction as the rules see it."""

    def __init__(self, address, mnemonic, operands):
        self.address, self.mnemonic, self.operands = address, mnemonic, operands
        self.kind = "other"  # step, counter, comparison, branch, jump, return, call, nop
        self.writes = set()  # register families written (the flags aside)
        self.reads = set()
        self.target = None  # a branch's or jump's destination in the routine
        self.select = False
        self.narrow = True  # works on 32 bits

    def __str__(self):
        return f"{self.mnemonic} {self.operands}".strip() + f" at {self.address:x}"


class Machine:
    """What every kind of machine code is read by: its registers' names, and
    which operand an instruction writes (the first, but on x86 the last)."""
    register = None
    comment = None
    prefixes = ()

    @classmethod
    def registers(cls, text):
        return [cls.family(r) for r in re.findall(cls.register, text)]

    @staticmethod
    def family(register):
        return register

    @classmethod
    def operands_of(cls, operands):
        """The operands, split at the commas that are not within brackets."""
        parts, depth, current = [], 0, ""
        for char in operands:
            depth += char in "([{"
            depth -= char in ")]}"
            if char == "," and depth == 0:
                parts.append(current)
                current = ""
            else:
                current += char
        return parts + [current] if current else parts

    @classmethod
    def fill(cls, i, destination, sources):
        """Sets what a data instruction writes and reads, and classifies it as
        a step, a counter step or another instruction."""
        i.writes = set(cls.registers(destination))
        i.reads = {r for s in sources for r in cls.registers(s)}
        immediates = [s for s in sources if not cls.registers(s)]
        if i.kind != "other" or len(i.writes) != 1:
            return
        (d,) = i.writes
        if cls.is_add_or_sub(i.mnemonic) and len(sources) == 2 and d in i.reads:
            others = i.reads - {d}
            if len(others) == 1 and not immediates:
                i.kind = "step"
            elif not others and immediates:
                i.kind = "counter"


class X86(Machine):
    name = "x86"
    register = r"%[a-z][a-z0-9]*"
    comment = "#"
    prefixes = ("data16", "data32", "addr16", "addr32", "cs", "ds", "es", "ss", "rex", "rex.W",
                "bnd", "notrack")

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

    @staticmethod
    def is_add_or_sub(mnemonic):
        return re.fullmatch(r"(add|sub)[lq]?", mnemonic) is not None

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.select = re.fullmatch(r"(cmov|set)[a-z]+|(sbb|adc)[lwq]?", m) is not None
        if m.startswith("nop"):  # nop, nopw, nopl: whatever its operand, it reads nothing
            i.kind = "nop"
        elif re.fullmatch(r"jmp[lq]?", m):
            i.kind = "jump"
        elif m.startswith(("j", "loop")):
            i.kind = "branch"
        elif m.startswith("ret"):
            i.kind = "return"
        elif m.startswith("call"):
            i.kind = "call"
        elif re.fullmatch(r"(cmp|test)[bwlq]?", m) and len(ops) == 2:
            i.kind = "comparison"
            i.reads = set(cls.registers(i.operands))
        elif re.fullmatch(r"(dec|inc)[lq]?", m) and len(ops) == 1 and cls.registers(ops[0]):
            i.writes = i.reads = set(cls.registers(ops[0]))
            i.kind = "counter"
        elif ops:
            cls.fill(i, ops[-1], ops)
        if i.kind in ("step", "comparison"):
            i.narrow = all(re.fullmatch(r"%(e[a-z]{2}|r\d+d)", r)
                           for r in re.findall(cls.register, i.operands))


class AArch64(Machine):
    name = "AArch64"
    register = r"\b(?:[wx](?:\d+|zr)|w?sp)\b"
    comment = "//"

    @staticmethod
    def family(register):
        return re.sub(r"^[wx]", "", register)  # w0 and x0 are one

    @staticmethod
    def is_add_or_sub(mnemonic):
        return re.fullmatch(r"(add|sub)s?", mnemonic) is not None

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.select = m in ("csel", "csinc", "csinv", "csneg", "cset", "csetm", "cinc", "cinv", "cneg")
        if m == "nop":
            i.kind = "nop"
        elif m in ("b", "b.al", "b.nv"):
            i.kind = "jump"
        elif re.fullmatch(r"b\.[a-z]+|cbn?z|tbn?z", m):
            i.kind = "branch"
        elif m in ("ret", "br"):
            i.kind = "return"
        elif m in ("bl", "blr"):
            i.kind = "call"
        elif m in ("cmp", "cmn", "tst"):
            i.kind = "comparison"
            i.reads = set(cls.registers(i.operands))
        elif ops:
            cls.fill(i, ops[0], ops[1:])
        if i.kind in ("step", "comparison"):
            i.narrow = not re.search(r"\bx(\d+|zr)\b", i.operands)


class Arm(Machine):
    name = "32-bit ARM"
    register = r"\b(?:r\d+|sb|sl|fp|ip|sp|lr|pc)\b"
    comment = "@"
    conditions = r"(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)"
    data = (r"(add|adc|sub|sbc|rsb|rsc|and|orr|orn|eor|bic|mov|mvn|movw|movt|neg|mul|mla|mls|lsl|lsr|asr"
            r"|ror|rrx|cmp|cmn|tst|teq|clz|ldr[a-z]*|str[a-z]*|[su]xt[bh]|[su]bfx|bfi|bfc)")

    @staticmethod
    def is_add_or_sub(mnemonic):
        return re.fullmatch(r"(add|sub)s?(\.[nw])?", mnemonic) is not None

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.select = (re.fullmatch(r"it[te]{0,3}", m) is not None
                    or re.fullmatch(rf"{cls.data}s?{cls.conditions}(\.[nw])?", m) is not None)
        if i.select:
            return
        if re.fullmatch(r"nop(\.[nw])?", m):
            i.kind = "nop"
        elif re.fullmatch(r"b(al)?(\.[nw])?", m):
            i.kind = "jump"
        elif re.fullmatch(rf"b{cls.conditions}(\.[nw])?|cbn?z", m):
            i.kind = "branch"
        elif re.fullmatch(rf"bx{cls.conditions}?", m) or (m == "pop" and "pc" in i.operands):
            i.kind = "return"
        elif m in ("bl", "blx"):
            i.kind = "call"
        elif re.fullmatch(r"(cmp|cmn|tst|teq)(\.[nw])?", m):
            i.kind = "comparison"
            i.reads = set(cls.registers(i.operands))
        elif ops:
            # Thumb's two-operand forms (add r0, r1; subs r3, #1) write the
            # first operand and read it too.
            sources = ops[1:] if len(ops) == 3 or not cls.is_add_or_sub(m) else ops
            cls.fill(i, ops[0], sources)


class RiscV64(Machine):
    """64-bit RISC-V. Its branches compare two registers themselves: a branch
    that reads s is a comparison of s."""
    name = "64-bit RISC-V"
    register = r"\b(?:zero|ra|sp|gp|tp|fp|[ast]\d+)\b"
    comment = "#"

    @staticmethod
    def is_add_or_sub(mnemonic):
        return re.fullmatch(r"(add|sub)w?|addiw?", mnemonic) is not None

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        word = re.fullmatch(r"\.4byte", m) and re.fullmatch(r"0x[0-9a-f]+", i.operands)
        code = int(i.operands, 16) if word else None
        # czero.eqz and czero.nez (Zicond), by name or, where objdump does not
        # know them, by their encoding.
        i.select = m.startswith("czero.") or (
            code is not None and code & 0x7F == 0x33 and code >> 25 == 7 and (code >> 12) & 7 in (5, 7))
        if m == "nop":
            i.kind = "nop"
        elif m == "j":
            i.kind = "jump"
        elif re.fullmatch(r"b(eq|ne|lt|ge|ltu|geu|gt|le|gtu|leu)z?", m):
            i.kind = "branch"
        elif m in ("ret", "jr"):
            i.kind = "return"
        elif m in ("jal", "jalr", "call"):
            i.kind = "call"
        elif ops:
            cls.fill(i, ops[0], ops[1:])
        if i.kind == "step":
            i.narrow = m.endswith("w")


def architecture(disassembly):
    match = re.search(r"file format (\S+)", disassembly)
    kind = match.group(1) if match else "?"
    if "aarch64" in kind:
        return AArch64
    if re.fullmatch(r"elf32-(little|big)arm", kind):
        return Arm
    if kind == "elf64-littleriscv":
        return RiscV64
    if re.search(r"i386|x86-64|x86_64|coff-i386|pei-", kind):
        return X86
    sys.exit(f"mulmod_loop_shape.py: machine code of a kind it cannot read: {kind}")


def target(operands):
    match = re.search(r"(?:^|[ ,])(?:0x)?([0-9a-f]+)\s*<", operands)
    return int(match.group(1), 16) if match else None


def functions(disassembly, arch):
    """{symbol: [Instruction]} from objdump -d (GNU or LLVM)."""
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
            operands = operands.split(arch.comment)[0]
            operands = re.sub(r"\s+", "", operands)  # llvm-objdump: "%a, %b"
            operands = re.sub(r"([0-9a-f])<", r"\1 <", operands)
            i = Instruction(int(instruction.group(1), 16), mnemonic, operands)
            arch.read(i)
            if i.kind in ("branch", "jump"):  # its destination, and what it compares
                i.target = target(operands)
                i.reads = set(arch.registers(operands.split("<")[0]))
            current.append(i)
    return found


def check(arch, found):
    """The failures of mul_mod_adding, each as (rule, what), and how many
    steps its loops hold."""
    names = [name for name in found if name.lstrip("_") == ROUTINE.lstrip("_")]
    if not names or not found[names[0]]:
        return [("own", "no mul_mod_adding of its own (inlined, or specialised: "
                 f"{sorted(n for n in found if ROUTINE in n)})")], 0
    name = names[0]
    code = found[name]
    failures = []
    if not any(i.kind == "call" and f"<{name}>" in i.operands
               for n, body in found.items() if n.lstrip("_") == "main" for i in body):
        failures.append(("called", "main does not call mul_mod_adding"))

    at = {i.address: index for index, i in enumerate(code)}
    loops = [(code[at[i.target]].address, i.address) for i in code
             if i.kind in ("branch", "jump") and i.target in at and i.target <= i.address]
    if not loops:
        return failures + [("loop", "no loop")], 0

    def loop_of(address):  # the span of every loop that holds the address
        spans = [(f, l) for f, l in loops if f <= address <= l]
        return (min(f for f, _ in spans), max(l for _, l in spans)) if spans else None

    inside = [i for i in code if loop_of(i.address)]
    steps = [i for i in inside if i.kind == "step"]
    sums = {r for i in steps for r in i.writes}
    for first, last in sorted(set(map(loop_of, (i.address for i in inside)))):
        if not any(first <= i.address <= last for i in steps):
            failures.append(("loop", f"no step in the loop from {first:x} to {last:x}"))
    if len(sums) > 1:
        failures.append(("writes-s", f"steps write {len(sums)} registers: "
                         + "; ".join(map(str, steps))))
    s = next(iter(sums)) if len(sums) == 1 else None
    counters = {r for i in inside if i.kind == "counter" for r in i.writes}

    for i in inside:
        if i.select:
            failures.append(("select", f"a select: {i}"))
        elif i.kind != "step" and sums & i.writes:
            failures.append(("writes-s", f"{i} writes s, and is not a step"))
        elif i.kind in ("counter", "step", "nop", "jump", "return"):
            pass
        elif i.kind == "comparison" or (i.kind == "branch" and i.reads):
            if not (s in i.reads or (i.reads and i.reads <= counters)):
                failures.append(("others", f"{i} compares neither s nor a counter"))
        elif i.kind != "branch":
            failures.append(("others", f"{i} in a loop is neither a step, a counter step, a "
                             "comparison, a branch nor a no-op"))
        if i.kind in ("step", "comparison") and not i.narrow and (i.kind == "step" or s in i.reads):
            failures.append(("width", f"{i} works on 64 bits"))
        if i.kind == "jump" and i.target is not None and i.address < i.target <= loop_of(i.address)[1]:
            failures.append(("jump", f"{i} jumps forward within its loop: it costs a taken branch"))

    # Every path from a step, to the next step or out of the loops.
    def compares_s(i):
        return s in i.reads and (i.kind == "comparison" or i.kind == "branch")

    for step in steps:
        pending, seen = [(at[step.address] + 1, 0, 0, (step.address,))], set()
        while pending:
            index, comparisons, nops, path = pending.pop()
            if index >= len(code):
                continue
            i = code[index]
            route = f"from the step at {step.address:x} to {i.address:x}"
            if loop_of(i.address) is None or i.kind == "return":
                continue  # out of the loops
            if i.kind == "step":
                if comparisons != 1:
                    failures.append(("one-step", f"{comparisons} comparisons of s {route}"))
                continue
            comparisons += compares_s(i)
            nops += i.kind == "nop"
            if comparisons > 1:  # a fault already; it also bounds the walk round a cycle
                failures.append(("one-step", f"{comparisons} comparisons of s {route}"))
                continue
            if nops > MOST_PADDING:
                failures.append(("one-step", f"{nops} no-ops {route} (at most {MOST_PADDING})"))
                continue
            state = (index, comparisons, nops)
            if state in seen:
                if i.address in path:
                    failures.append(("one-step", f"a cycle without a step {route}"))
                continue
            seen.add(state)
            path = path + (i.address,)
            if i.kind in ("branch", "jump") and i.target in at:
                pending.append((at[i.target], comparisons, nops, path))
            if i.kind != "jump":
                pending.append((index + 1, comparisons, nops, path))
    return list(dict.fromkeys(failures)), len(steps)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: mulmod_loop_shape.py OBJDUMP PROGRAM")
    objdump, program = sys.argv[1:]
    disassembly = subprocess.run([objdump, "-d", "-w", "--no-show-raw-insn", program],
                                 check=True, capture_output=True, text=True).stdout
    arch = architecture(disassembly)
    failures, steps = check(arch, functions(disassembly, arch))
    for rule, failure in failures:
        print(f"FAIL [{program}] {rule}: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"ok [{program}: {arch.name}, {steps} steps in mul_mod_adding's loops, each path from "
          f"one to the next through one comparison of s and at most {MOST_PADDING} no-ops]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
