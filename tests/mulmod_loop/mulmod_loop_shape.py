#!/usr/bin/env python3
"""Reads the machine code of mulmod's adding loop as built and fails it
unless it is in the grammar below. It reads x86 (32- and 64-bit), AArch64,
32-bit ARM (ARM and Thumb-2 code), 64-bit RISC-V, 64-bit POWER, IBM Z, MIPS
(64- and 32-bit) and LoongArch64.

  mulmod_loop_shape.py OBJDUMP PROGRAM

The loop runs at the speed of what carries the sum s from one pass to the
next, so only the step may carry it. The grammar follows, clause by clause,
in the order that the check takes them. The check reports the first clause
that fails:

  own       mul_mod_adding is a function of its own (not inlined), with code;
  called    main calls it;
  indirect  no jump or call in it is indirect, and none leaves it; it
            takes no address relative to its own, which may be one of its
            own code for a return to go to as a jump (x86's %rip operands
            and movabs, AArch64's adr, adrp and literal loads, ARM's reads
            of pc, RISC-V's auipc, Z's larl and the other relative forms,
            POWER's addpcis, LoongArch's pcaddi and its kin, MIPS r6's), nor
            an address that objdump names as its own (RISC-V's add), nor
            reads through the thread pointer (x86's %fs and %gs, RISC-V's
            tp and gp, POWER's r13, LoongArch's $tp, MIPS's k0 and k1),
            whose data may hold one;
            every write of ARM's pc but a return's (a pop in the order of
            ldm, ldmia or ldmfd, with no ^) is a jump, and so are Z's ex
            and exrl, which run another instruction; a return goes back to
            the caller (on x86: on every path from the entry, the stack
            pointer moves by pushes, pops and constants alone and is back
            where it started, and no store but a push may reach the return
            address; elsewhere, in a routine that calls nothing, no
            instruction names the link register but a change of the flow,
            a store of it and a load of it from the stack, nor writes it
            unnamed (AArch64's pointer authentication), and the stack
            pointer moves by constants added to it, from the frame pointer
            and by loads from the stack alone, and so does the frame
            pointer where the stack pointer is set from it); an
            instruction that may change the flow and that the reader does
            not know (each machine's control pattern) counts as indirect,
            or, where objdump gives its destination, as a branch that is in
            no clause but whose paths the check follows;
  no-call   it calls nothing, the kernel included (a system call, or a
            trap: a breakpoint, a conditional or debug trap, an undefined
            instruction, and x86's popf, which may set the trap flag, with
            pushf, which gives it the flags; the kernel runs a handler,
            which may go on anywhere), nor an instruction that the kernel
            or a hypervisor may run in its place, or that waits (system
            and coprocessor registers but ARMv5's barriers, the processor's
            state, I/O, the thread's base, random numbers, x86's cpuid,
            mwaitx and divisions, SVE's and SME's first use, ARM's swp,
            POWER's special registers, Z's compares and loads that
            trap, MIPS's rdhwr: each machine's privileged pattern), and no
            branch links (POWER's bcl and beql, ARM's bleq): what it called
            would run outside this grammar, for as long as it liked, so
            that the code outside the turn (no loop, no call) runs a
            bounded number of instructions;
  loop      it has a loop: a part of its flow that comes back to itself;
  one-loop  it has one loop, the turn, and no other (so the last n mod 8
            passes run in the turn too, entered at the right pass), nor an
            instruction that repeats itself (x86's rep);
  plain     every instruction outside the turn that the flow reaches is
            a change of the flow that the reader knows, the machine's own
            nop, or one of the machine's plain instructions (each machine's
            plain pattern: moves, arithmetic that does not trap, logic,
            shifts, comparisons, selects, loads and stores of registers,
            fences), of operands that are no system, vector or predicate
            register, no hint (POWER's or of a register with itself,
            RISC-V's writes of zero) and no base written back by a
            register; anything else, a word that objdump shows as data
            among them, may trap into the kernel or be run by it, and
            fails; and no branch there carries a static hint;
  others    every instruction in the turn is one of these tokens:
              S  a step: an add or subtract of a register to a register;
              C  a comparison of two registers (cmp; slt on MIPS, into a
                 register that stands for the flags);
              B  a conditional branch with no static hint (POWER's + and
                 -, and its BO field's hint bits; x86's 2e and 3e prefixes,
                 by the bytes), on the flags (or that register), or
                 one that compares two registers, or a register and zero,
                 itself (RISC-V, LoongArch, Z's crj, MIPS's bltz and bgez);
              K  a counter step: an add or subtract of a constant to a
                 register (bdnz and brct are K and X in one);
              X  a conditional branch on the counter: on its flags (on x86,
                 a jcc alone), or on its register and zero;
              N  the machine's nop (not pause, yield or any other hint; on
                 x86, 90 or 0f 1f /0 by its bytes, as the reserved hints
                 0f 18 to 0f 1e show as nops too; on 32-bit ARM, e320f000,
                 Thumb's bf00 and f3af 8000, or ARMv5's mov r0, r0,
                 e1a00000, by its encoding, as other hints show as nops
                 too; on MIPS the word 0, not ssnop or ehb);
              J  a direct unconditional jump;
            and none carries a prefix that no pass needs (on x86, by the
            bytes: none but a REX byte, and on a nop 66 and 2e);
  memory    none of them has a memory operand (nops aside);
  one-s     every step writes one register, s, and reads s and one other;
            the adding steps all add one register, the subtracting steps
            all subtract one register, and neither is the zero register (so
            that no step is split in two, and no pass does nothing);
            nothing else writes s; every comparison of s, and every branch
            that compares s itself, compares it with one register, the same
            throughout the turn: the one that the subtracting steps subtract
            (a pass adds a where s < m - a), or zero (where s is kept less
            m - a, as on MIPS);
  counter   every counter step writes one register, the counter: not s and
            not read by a step or a comparison;
  width     steps, comparisons and counter steps work on 32 bits (a 64-bit
            register that holds a 32-bit operand has an unspecified upper
            half);
  pass      every path in the turn from one step to the next reads
            C? B N{0,2} (a pass) or K X C? B (J | N{0,2}) (the turn's last
            pass and its counter), where B is right after the comparison of
            s that it reads (or compares s itself, with no C), X right after
            the counter step whose result it reads, B lands on a step, J
            jumps back, and only X leaves the turn; of the two ways on from
            a B, one reaches an adding step and the other a subtracting step
            (each pass chooses between them, so that no two steps make one
            pass);
  turn      every path from a counter step to the next holds PASSES steps,
            and every cycle a counter step;
  entry     every way into the turn lands on a step;
  out       from each way out of the turn, every path reaches a return
            (the clauses above leave a path no other end, now that a trap
            is a call: this check stands behind them, and no probe reaches
            it alone).

A compiler's select (cmov, csel, isel, locr, movn, an it block, czero), a
fence, a store or a second loop is in no clause, so it fails. On MIPS a
branch's delay slot runs before the branch takes effect: the reader moves
it ahead of the branch, and a nop there is part of the branch. The loop's
cost is checked apart from the grammar, by the processors' models
(bench/mca_mulmod.py --check). Each clause but out has probe rows
(tests/mulmod_loop/loop_shape_probe.cpp), which the guard must fail by that
clause's name alone.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import processors  # noqa: E402

ROUTINE = "_Z14mul_mod_addingiii"  # mul_mod_adding(int, int, int)
PASSES = 8  # passes per turn
CLAUSES = ("own", "called", "indirect", "no-call", "loop", "one-loop", "plain", "others", "memory", "one-s",
           "counter", "width", "pass", "turn", "entry", "out")


class Instruction:
    """One instruction as the grammar sees it."""

    def __init__(self, address, mnemonic, operands):
        self.address, self.mnemonic, self.operands = address, mnemonic, operands
        # addsub, compare, branch (conditional), jump, indirect, return, call, nop, trap, other
        self.kind = "other"
        self.writes = ()  # the register an addsub writes
        self.reads = ()  # the registers an addsub, a comparison or a branch reads
        self.immediate = False  # an addsub of a constant
        self.flags = False  # sets the flags (an addsub or a comparison), or reads them (a branch)
        self.conditional = False  # a return or jump that may fall through
        self.memory = False
        self.narrow = True  # works on 32 bits
        self.target = None  # a branch's or jump's destination
        self.token = None
        self.counting = False  # a counter step that branches too (bdnz, brct)
        self.empty_slot = None  # on MIPS, whether a branch's delay slot held a nop
        self.raw = None  # the bytes, where the machine's reader needs them (x86, POWER, ARM)
        self.shown = None  # the bytes as objdump groups them (ARM: words, halfwords or bytes)
        self.refused = None  # why a branch is in no clause (a static hint; x86's loop and jecxz)
        self.hinted = False  # a branch with a static hint, which may be against its path
        self.unknown = False  # a change of the flow that the reader does not know, with a destination
        self.comment = ""  # what objdump wrote after the machine's comment mark
        self.kernel = False  # a system call or a trap, which the reader counts as a call

    def __str__(self):
        return f"{self.mnemonic} {self.operands}".strip() + f" at {self.address:x}"


class Machine:
    """What every reader shares: the registers' names, the operands split at
    the commas outside brackets, and the add or subtract read from its
    destination and sources."""
    passes = None  # the passes column of its processors' rows in cmake/processors.txt
    register = None
    comment = None
    prefixes = ()
    repeats = ()  # prefixes that make an instruction a loop of its own
    control = None  # mnemonics that may change the flow: the reader must know each
    system_calls = ()  # mnemonics that enter the kernel: calls
    zero = ()  # the registers that read as zero
    addressing = ()  # mnemonics that compute an address that objdump may name as its own code
    relative = ()  # mnemonics that take an address relative to their own, whatever it names
    # Instructions that a kernel or hypervisor may run in the program's
    # place (system registers, the processor's state, I/O), or that wait for
    # a time or an event: calls, as system calls are.
    privileged = None
    # An operand read through the thread pointer: data of the thread's own,
    # which may hold an address of this code.
    thread = None
    # The machine's plain instructions, which neither trap nor wait nor
    # leave the program: moves, arithmetic, logic, shifts, comparisons,
    # selects, loads and stores, fences. Outside the turn nothing else may
    # run. UNPLAIN: operands that make one of them no plain instruction
    # (a system register, a priority hint).
    plain = None
    unplain = None
    # The stack pointer and the frame pointer: the stack pointer is moved
    # by constants, from the frame pointer and by loads from the stack alone.
    stack = None
    frame = None

    @classmethod
    def is_plain(cls, i):
        """Whether i is a plain instruction of the machine."""
        return bool(cls.plain and cls.plain.fullmatch(i.mnemonic)) and not (
            cls.unplain and re.search(cls.unplain, f"{i.mnemonic} {i.operands}"))

    @classmethod
    def takes_own_address(cls, i):
        """Whether i takes an address relative to its own (its pc)."""
        return i.mnemonic in cls.relative

    @classmethod
    def runs_in_kernel(cls, i):
        """Whether i is one that the kernel may run in the program's place."""
        return bool(cls.privileged and cls.privileged.fullmatch(i.mnemonic))

    # The link register, which a return jumps through, where the machine has
    # one; RESTORES, the loads that may write it (from the stack, where the
    # routine saved it).
    link = None
    restores = None

    # Instructions that write the link register though no operand names it
    # (AArch64's pointer authentication).
    implicit_link = None
    stores = r"st\w*|push\w*|vst\w*|prfm|s[bhwd]|s[wd][lr]|c\.s[wd](sp)?|fs[wd]"

    @classmethod
    def named(cls, i):
        """The registers that i names, a list's and a range's each."""
        ops = cls.operands_of(i.operands)
        if re.match(r"lm|stm", i.mnemonic) and cls.register == r"%r\d+" and len(ops) >= 2:
            # Z: a range of registers, which wraps from 15 to 0.
            first, last = (int(r) for r in re.findall(r"%r(\d+)", ",".join(ops[:2]))[:2])
            span = (last - first) % 16
            return [f"%r{(first + k) % 16}" for k in range(span + 1)] + re.findall(cls.register, ",".join(ops[2:]))
        return re.findall(cls.register, i.operands)

    @classmethod
    def writes_link(cls, i):
        """Whether i may write the link register: any instruction that names
        it, but a change of the flow, a store of it, and a load of it from
        the stack, where the routine saved it. mul_mod_adding calls nothing,
        so that the link register holds the caller's address throughout."""
        if not cls.link or i.kind in ("branch", "jump", "call", "return", "indirect", "nop"):
            return False
        if cls.implicit_link and re.fullmatch(cls.implicit_link, i.mnemonic):
            return True
        if not any(re.fullmatch(cls.link, r) for r in cls.named(i)):
            return False
        if re.fullmatch(cls.stores, i.mnemonic):
            return False
        return not (cls.restores and re.search(cls.restores, f"{i.mnemonic} {i.operands}"))

    # The loads and stores of many registers, whose first operand is their
    # base (ARM's ldm and stm, and pop and push).
    multiple = None
    adds_constant = r"(add|sub)\w*(\.[wn])?|ag?hik?|ag?fi|alg?fi|slg?fi"

    @classmethod
    def moves_stack(cls, i, framed=False):
        """Whether i writes the stack pointer (and, where FRAMED, the frame
        pointer) other than from one of them, by a constant or by a load
        from the stack: a load "from the stack" then reads any address. A
        write by an instruction's base update (ARM's !, POWER's update
        forms) moves by its constant."""
        if not cls.stack or i.kind != "other":
            return False
        pointer = rf"(?:{cls.stack})" + (rf"|(?:{cls.frame})" if cls.frame else "")
        written_pointer = pointer if framed else rf"(?:{cls.stack})"
        ops = cls.operands_of(i.operands)
        if cls.multiple and re.fullmatch(cls.multiple, i.mnemonic):
            # A register list that loads either pointer from memory.
            listed = re.findall(cls.register, i.operands[i.operands.find("{"):])
            loads = not re.match(r"st|push", i.mnemonic)
            return loads and any(re.fullmatch(written_pointer, r) for r in listed)
        if not ops or re.fullmatch(cls.stores, i.mnemonic):
            return False
        written = re.findall(cls.register, ops[0])
        if len(written) != 1 or not re.fullmatch(written_pointer, written[0]) or "(" in ops[0] or "[" in ops[0]:
            return False
        rest = ",".join(ops[1:])
        address = re.findall(r"[\[(][^\])]*[\])]", rest)
        if address:  # a load: from where its address points
            sources = [r for part in address for r in re.findall(cls.register, part)]
        else:
            sources = re.findall(cls.register, rest)
            if not sources and re.fullmatch(cls.adds_constant, i.mnemonic):
                sources = written  # an add of a constant in two operands (Thumb's adds r7, #8, Z's aghi)
        return not sources or any(not re.fullmatch(pointer, r) for r in sources)

    @classmethod
    def false_returns(cls, code, successors):
        """The returns that may go elsewhere than to the caller."""
        return []

    @classmethod
    def registers(cls, text):
        return [cls.family(r) for r in re.findall(cls.register, text)]

    @staticmethod
    def family(register):
        return register

    @staticmethod
    def operands_of(operands):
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
    def addsub(cls, i, destination, sources, flags):
        """An add or subtract that writes destination from two sources, one
        of them the destination: a step or a counter step. Anything else of
        the kind stays "other"."""
        written = cls.registers(destination)
        regs = [r for s in sources for r in cls.registers(s)]
        constants = [s for s in sources if not cls.registers(s)]
        if len(written) != 1 or len(sources) != 2 or written[0] not in regs[:1] + regs[1:]:
            return
        if i.mnemonic.startswith("sub") and regs[0] != written[0]:
            return  # a subtraction from another register: no step of the destination
        if len(regs) == 2 and not constants or len(regs) == 1 and len(constants) == 1:
            i.kind, i.writes, i.reads = "addsub", tuple(written), tuple(regs)
            i.immediate, i.flags = bool(constants), flags

    @classmethod
    def compare(cls, i, operands):
        regs = cls.registers(operands)
        if len(regs) == 2 and len(cls.operands_of(operands)) == 2:
            i.kind, i.reads, i.flags = "compare", tuple(regs), True


class X86(Machine):
    name = "x86"
    passes = "x86"
    register = r"%[a-z][a-z0-9]*"
    comment = "#"
    # The prefixes that objdump may show apart, the instruction after them
    # (the bytes still carry them): the segments, the sizes and the REX forms.
    prefixes = ("data16", "data32", "addr16", "addr32", "cs", "ds", "es", "ss", "fs", "gs", "rex", "rex64") + tuple(
        "rex." + "".join(bits) for bits in
        __import__("itertools").chain.from_iterable(
            __import__("itertools").combinations("WRXB", n) for n in range(1, 5)))
    repeats = ("rep", "repz", "repe", "repnz", "repne")  # a loop in one instruction
    control = re.compile(r"(bnd |notrack )?(j|call|ret|lret|iret|loop|sys|int|ljmp|lcall|xbegin|xabort|enter)")
    system_calls = ("syscall", "sysenter", "int", "int1", "into", "lcall")
    # Traps: breakpoints, the undefined instructions, a privileged one, and
    # the moves of the flags (popf may set the trap flag, after which each
    # instruction traps; pushf gives it the flags).
    traps = ("int3", "int1", "icebp", "into", "ud0", "ud0l", "ud1", "ud1l", "ud1w", "ud1q", "ud2", "hlt",
             "pushf", "pushfl", "pushfq", "pushfw", "popf", "popfl", "popfq", "popfw")
    addressing = ("lea", "leal", "leaq")
    privileged = re.compile(r"(smsw|sgdt|sidt|sldt|str|lmsw|lgdt|lidt|lldt|ltr|clts|cli|sti|ins?|outs?|rdmsr|wrmsr"
                            r"|rdpmc|rdtscp?|rdpid|cpuid|xgetbv|xsetbv|invd|wbinvd|invlpg|bound|monitorx?|mwaitx?"
                            r"|umonitor|umwait|tpause|enclu|encls|vmcall|vmmcall|vmfunc|getsec|swapgs|sysexit"
                            r"|sysret|iret|lar|lsl|verr|verw|[rw][dr][fg]sbase|rdrand|rdseed|div|idiv)[bwlq]?")
    thread = r"%[fg]s:"
    plain = re.compile(r"(mov(abs|sb|sw|sl|zb|zw|s|z)?[bwlq]?|cltq|cltd|cqto|cwtl|cbtw|cwtd|cdqe?|cwde|cqo"
                       r"|lea|add|adc|sub|sbb|and|or|xor|not|neg|inc|dec|sh[lr]d?|sa[lr]|ro[lr]|rc[lr]|i?mul"
                       r"|cmp|cmpxchg|test|xchg|xadd|bswap|bt[crs]?|bs[fr]|lzcnt|tzcnt|popcnt|push|pop|leave"
                       r")[bwlq]?|set(n?[abceglopsz]|n?[abgl]e|p[eo])b?|cmov(n?[abceglopsz]|n?[abgl]e|p[eo])[wlq]?"
                       r"|sarx|shlx|shrx|rorx|mulx|andn|bextr|blsi|blsr|blsmsk"
                       r"|bzhi|pdep|pext|endbr(32|64)|[lsm]fence|prefetch\w*|clc|stc|cmc|cld|lahf|sahf")
    unplain = r"%(?:cr|db|dr|tr)\d+|%[cdefgs]s\b(?!:)"  # control, debug and segment registers
    raw = True  # a nop is told from a reserved hint by its bytes alone
    # The legacy prefixes: lock, repne (bnd), rep, the segments, operand and
    # address size. A REX byte (40 to 4f in 64-bit code) follows them.
    LEGACY = {0xF0, 0xF2, 0xF3, 0x2E, 0x36, 0x3E, 0x26, 0x64, 0x65, 0x66, 0x67}
    # The prefixes that the passes' padding needs (66 2e 0f 1f 84 ...).
    NOP_PREFIXES = {0x66, 0x2E}

    @classmethod
    def prefixes_of(cls, raw):
        """The legacy prefix bytes of an instruction, and the bytes after
        them and after a REX byte."""
        body = bytes(raw or b"")
        legacy = bytes(b for b in body[:len(body) - len(body.lstrip(bytes(cls.LEGACY)))])
        body = body[len(legacy):]
        if len(body) > 1 and 0x40 <= body[0] <= 0x4F:  # REX (in 32-bit code, inc or dec alone)
            body = body[1:]
        return legacy, body

    @classmethod
    def is_nop(cls, raw):
        """90, or 0f 1f with a ModRM reg field of 0."""
        _, body = cls.prefixes_of(raw)
        if body[:2] == b"\x0f\x1f" and len(body) >= 3:
            return (body[2] >> 3) & 7 == 0  # the ModRM byte's reg field
        return body == b"\x90"

    @classmethod
    def takes_own_address(cls, i):
        """An operand relative to %rip, or a 64-bit immediate (movabs), which
        may be an address of its own code."""
        return "%rip" in i.operands or i.mnemonic.startswith("movabs") and "$" in i.operands

    @staticmethod
    def family(register):
        """%al, %ax, %eax and %rax are one register."""
        name = register.lstrip("%")
        match = re.fullmatch(r"r(\d+)[dwb]?", name)
        if match:
            return "r" + match.group(1)
        name = re.sub(r"^[re]", "", name) if len(name) == 3 else name
        return {"al": "ax", "ah": "ax", "bl": "bx", "bh": "bx", "cl": "cx", "ch": "cx",
                "dl": "dx", "dh": "dx", "sil": "si", "dil": "di", "bpl": "bp",
                "spl": "sp"}.get(name, name)

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.memory = "(" in i.operands or any(re.fullmatch(r"-?(0x)?[0-9a-f]+", o) for o in ops)
        i.narrow = all(re.fullmatch(r"%(e[a-z]{2}|r\d+d)", r)
                       for r in re.findall(cls.register, i.operands))
        legacy, body = cls.prefixes_of(i.raw)
        i.hinted = bool(re.search(r",p[tn]$", m))  # objdump's name of a hint prefix on a branch
        # The reserved hints (0f 18 to 0f 1e), which an older objdump may not
        # decode: hints, never a change of the flow, and no nop.
        i.hint = body[:1] == b"\x0f" and len(body) > 1 and 0x18 <= body[1] <= 0x1E
        if m in ("nop", "nopw", "nopl") and cls.is_nop(i.raw):
            i.kind = "nop"
            extra = set(legacy) - cls.NOP_PREFIXES
        else:
            extra = set(legacy)
        if extra:
            i.refused = "carries a prefix that no pass needs (" + " ".join(f"{b:02x}" for b in sorted(extra)) + ")"
        if m in cls.traps:
            i.kind = "trap"
        elif re.fullmatch(r"(bnd |notrack )?jmp[lq]?", m) or m in ("notrack", "bnd"):
            i.kind = "indirect" if "*" in i.operands or m in ("notrack", "bnd") else "jump"
        elif re.fullmatch(r"j(n?[abceglosz]|n?[abgl]e|p[eo]?|np)", m):
            i.kind, i.flags = "branch", True
            if set(legacy) & {0x2E, 0x3E}:
                i.refused, i.hinted = "carries a static hint (a 2e or 3e prefix)", True
        elif re.fullmatch(r"j[er]?cxz|loop[nz]?[ez]?", m):
            # A branch on the counter's register, which loop steps too: a
            # branch of the flow, so that a loop of it is seen, but of no
            # clause.
            i.kind, i.refused = "branch", "branches on a register (jecxz, loop), no branch of the grammar"
        elif m.startswith("ret"):
            i.kind = "return"
        elif m.startswith("call"):
            i.kind = "indirect" if "*" in i.operands else "call"
        elif re.fullmatch(r"cmp[lq]?", m):
            cls.compare(i, i.operands)
        elif re.fullmatch(r"(add|sub)[lq]?", m) and len(ops) == 2:
            # AT&T order: the source, then the destination, which is read too.
            cls.addsub(i, ops[1], [ops[1], ops[0]], True)
        elif re.fullmatch(r"(inc|dec)[lq]?", m) and len(ops) == 1:
            cls.addsub(i, ops[0], [ops[0], "$1"], True)

    @classmethod
    def spares_return(cls, m, address, depth, frame):
        """Whether a store to address, made where the stack is depth bytes
        below the return address, leaves that address whole: by the stack
        or the frame pointer, past it or short of it."""
        match = re.fullmatch(r"(?:%[a-z]s:)?(-?(?:0x)?[0-9a-f]*)\((%[a-z0-9]+)\)", address)
        if not match:
            return False
        offset = int(match.group(1), 16) if match.group(1) not in ("", "-") else 0
        base = cls.family(match.group(2))
        if base == "bp" and frame is not None:
            below = frame
        elif base == "sp":
            below = depth
        else:
            return False
        width = 64 if m.startswith(("v", "movdq", "movap", "movup", "movnt", "fx", "xsave")) else 8
        return offset + width <= below or offset >= below + 8

    # Instructions that read their last operand and write none.
    # bt alone: bts, btr and btc write their operand, as cmpxchg does.
    READS_ONLY = re.compile(r"(cmp(?!xchg)|test|bt(?![src])|nop|prefetch|push)[a-z0-9]*")

    @classmethod
    def false_returns(cls, code, successors):
        """A ret jumps to the word at the top of the stack. It is the
        function's own return where, on every path from the entry, that word
        is the one the caller left: the stack pointer is moved by pushes and
        pops, by constants (and back from the frame pointer) alone, is where
        it was at the entry, and no instruction but a push writes memory."""
        wide = any(re.search(r"%r([a-ds]p|[a-d]x|[sd]i|\d+)\b", i.operands) for i in code)
        word = 8 if wide else 4
        bad = "bad"
        states = {0: (0, None)}  # index: (depth of the stack, depth at the frame pointer's copy)
        pending = [0]

        def after(k, state):
            i = code[k]
            depth, frame = state
            m, ops = i.mnemonic, cls.operands_of(i.operands)
            last = ops[-1] if ops else ""
            written = [] if "(" in last else cls.registers(last)
            if re.match(r"(xchg|xadd|cmpxchg)", m):  # each register operand is written
                written = cls.registers(i.operands)
            if re.fullmatch(r"pushw|popw", m):
                return bad  # a word of two bytes, which no return address is
            if re.fullmatch(r"push[lqw]?", m):
                return depth + word, frame
            # A call of the next instruction (32-bit code's way to its own
            # address) pushes a word, as a push does; another call's callee
            # takes its word off again.
            called = re.match(r"(?:0x)?([0-9a-f]+) <", i.operands) if i.kind == "call" else None
            if called and k + 1 < len(code) and int(called.group(1), 16) == code[k + 1].address:
                return depth + word, frame
            if re.fullmatch(r"pop[lqw]?", m):
                if depth < word or "(" in last or "sp" in written:
                    return bad
                return depth - word, None if "bp" in written else frame
            if m in ("leave", "leavel", "leaveq"):
                return bad if frame is None or frame < word else (frame - word, None)
            if m.startswith(("movs", "stos", "maskmov", "vmaskmov", "clzero", "movdir", "enqcmd", "vpmaskmov")):
                return bad  # a store where %rdi (or another register) points
            if "(" in last and not cls.READS_ONLY.fullmatch(m) and not cls.spares_return(m, last, depth, frame):
                return bad  # a store, which may overwrite the return address
            moved = cls.registers(i.operands) if re.fullmatch(r"mov[lq]?", m) and "(" not in i.operands else []
            if moved == ["sp", "bp"]:
                return depth, depth  # the frame pointer: a copy of the stack pointer
            if moved == ["bp", "sp"]:
                return bad if frame is None else (frame, frame)
            constant = re.fullmatch(r"\$(-?0x[0-9a-f]+|-?\d+)", ops[0]) if len(ops) == 2 else None
            if re.fullmatch(r"(add|sub)[lq]?", m) and written == ["sp"] and constant:
                value = int(constant.group(1), 0)
                # objdump shows a negative constant as its two's complement
                # in the operation's width: 0xfffffff0 and 0xfffffffffffffff0
                # are -16.
                for width in (64, 32):
                    if 2 ** (width - 1) <= value < 2 ** width:
                        value -= 2 ** width
                        break
                moved = depth + (1 if m.startswith("sub") else -1) * value
                return bad if moved < 0 else (moved, frame)
            if "sp" in written or "sp" in cls.registers(i.operands) and m.startswith("xchg"):
                return bad
            if "bp" in written:
                return depth, None
            return depth, frame

        while pending:
            k = pending.pop()
            state = states[k]
            i = code[k]
            following = bad if state == bad else after(k, state)
            for n in successors[k]:
                if n is None:
                    continue
                merged = following if states.get(n, following) == following else bad
                if states.get(n) != merged:
                    states[n] = merged
                    pending.append(n)
        return [code[k] for k, state in sorted(states.items())
                if code[k].kind == "return" and (state == bad or state[0] != 0)]


class AArch64(Machine):
    name = "AArch64"
    passes = "aarch64"
    register = r"\b(?:[wx](?:\d+|zr)|w?sp)\b"
    comment = "//"
    control = re.compile(r"(b|bl|br|blr|bra[ab]z?|blra[ab]z?|ret|reta[ab]|eret|ereta[ab]|cbn?z|tbn?z|b\.\w+"
                         r"|bc\.\w+|svc|hvc|smc)$")
    system_calls = ("svc", "hvc", "smc")
    traps = ("brk", "hlt", "udf", "dcps1", "dcps2", "dcps3", ".inst")
    privileged = re.compile(r"mrs|msr|sysl?|wfet?|wfit?|dc|ic|tlbi|at|cfp|dvp|cpp|smstart|smstop|rdvl|addvl|addpl"
                            r"|cnt[bhwd]|ptrue|whilel[ot]|tstart|tcommit|tcancel|ttest")
    link = r"[xw]30|lr"
    implicit_link = r"pac\w*|aut\w*|xpac\w*"
    restores = r"^ld[rp] [^[]*\[sp(\]|,#)"
    plain = re.compile(r"mov[knz]?|adds?|subs?|adcs?|sbcs?|negs?|ngcs?|ands?|orr|orn|eor|eon|bics?|mvn|lsl|lsr"
                       r"|asr|ror|[su]bfx|[su]bfiz|bfi|bfxil|bfc|[su]?bfm|extr|[su]xt[bhw]|mul|madd|msub|mneg"
                       r"|[su]mull|[su]mulh|[su]maddl|[su]msubl|[su]mnegl|[su]div|cmp|cmn|tst|ccmp|ccmn|csel|csinc"
                       r"|csinv|csneg|csetm?|cinc|cinv|cneg|clz|cls|rbit|rev(16|32)?|ldr[bh]?|ldrs[bhw]|ldur[bh]?"
                       r"|ldurs[bhw]|ldp|ldpsw|str[bh]?|stur[bh]?|stp|nop|bti|dmb|dsb|isb|prfu?m|adrp?")
    stack = r"w?sp"
    frame = r"[xw]29"
    # SVE's and SME's registers, whose first use traps to the kernel, and sp
    # moved by a register as a load or store writes its base back.
    unplain = r"\b(?:[zp]\d+|za\w*)\b(?=[./\[,]|$)|\[sp,[^]#]*\b[xw]\d+\b[^]]*\]!|\[sp\],[xw]\d"
    zero = ("zr",)
    relative = ("adr", "adrp")

    @classmethod
    def takes_own_address(cls, i):
        """adr and adrp, and a load from a literal (ldr x0, LABEL)."""
        return i.mnemonic in cls.relative or i.mnemonic.startswith(("ldr", "prfm")) and "[" not in i.operands

    @staticmethod
    def family(register):
        return re.sub(r"^[wx]", "", register)  # w0 and x0 are one

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.memory = "[" in i.operands
        i.narrow = not re.search(r"\bx(\d+|zr)\b", i.operands)
        if m == "nop":
            i.kind = "nop"
        elif m in cls.traps:
            i.kind = "trap"
        elif m == "b":
            i.kind = "jump"
        elif m in ("br", "blr", "braa", "brab", "blraa", "blrab"):
            i.kind = "indirect"
        elif re.fullmatch(r"b\.(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)", m):
            i.kind, i.flags = "branch", True
        elif re.fullmatch(r"bc\.\w+", m):  # a branch with a hint that it is consistent
            i.kind, i.flags, i.hinted = "branch", True, True
            i.refused = "carries a static hint (bc.cond)"
        elif m in ("cbz", "cbnz", "tbz", "tbnz") and len(cls.registers(ops[0])) == 1:
            i.kind, i.reads = "branch", tuple(cls.registers(ops[0]))
        elif m in ("ret", "retaa", "retab") and not ops:
            i.kind = "return"  # to x30, authenticated or not
        elif m == "bl":
            i.kind = "call"
        elif m == "cmp":
            cls.compare(i, i.operands)
        elif m in ("add", "sub", "adds", "subs") and len(ops) == 3 and not re.search(
                r"[lsa][sor][lr]|[su]xt", i.operands):
            cls.addsub(i, ops[0], ops[1:], m.endswith("s"))


class Arm(Machine):
    name = "32-bit ARM"
    passes = "arm"
    register = r"\b(?:r\d+|sb|sl|fp|ip|sp|lr|pc)\b"
    comment = "@"
    control = re.compile(r"(b|bl|blx|bx|bxj|cbn?z|tb[bh]|svc|swi|smc|hvc|eret|rfe\w*)(eq|ne|cs|hs|cc|lo|mi|pl"
                         r"|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.[nw])?$")
    system_calls = ("svc", "swi", "smc", "hvc")
    traps = ("udf", "bkpt", "hlt")
    # The coprocessors' instructions, but ARMv5's barriers (mcr p15 c7, c10
    # or c5), which are fences; mrs and msr of the flags are the program's.
    privileged = re.compile(r"(mcr2?|mcrr2?|mrc2?|mrrc2?|cdp2?|ldc2?l?|stc2?l?|cps\w*|wf[ie]|srs\w*|rfe\w*|setend"
                            r"|vmrs|vmsr|swpb?)(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.[nw])?")

    link = r"lr|r14"
    restores = r"^(pop\w*|ldm\w*(\.w)? sp!?,|ldr\w*(\.w)? (lr|r14),\[sp(\]|,#))"
    multiple = r"(ldm|stm|pop|push)\w*"
    plain = re.compile(r"(mov|movw|movt|mvn|neg|add|adc|sub|sbc|rsb|rsc|and|orr|orn|eor|bic|lsl|lsr|asr|ror|rrx"
                       r"|mul|mla|mls|[su]mull|[su]mlal|[su]div|cmp|cmn|tst|teq|ldr(b|h|sb|sh|d)?|str(b|h|d)?"
                       r"|ldm(ia|ib|da|db|fd|ed|fa|ea)?|stm(ia|ib|da|db|fd|ed|fa|ea)?|push|pop|[su]xta?[bh]"
                       r"|ubfx|sbfx|bfi|bfc|clz|rev(16|sh)?|rbit|it[te]{0,3}|dmb|dsb|isb|pldw?|adr|sel"
                       r"|[su]sat|mrs|msr)s?(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?s?(\.[nw])?")
    # Of the status registers, the program's own flags alone (APSR, or
    # CPSR's flags).
    unplain = (r"^(mrs|msr)\w* (?!.*\b(APSR|CPSR|apsr|cpsr)(_(nzcvq?|f|g|nzcvqg))?\b)|SPSR|spsr"
               r"|\w+_(usr|fiq|irq|svc|abt|und|mon|hyp)\b|^(mrs|msr)\w* .*(CPSR|cpsr)_[a-z]*[csx]"
               # the user registers' form of a list, and sp moved by a register as a base written back
               r"|\}\^|\[sp,[^]#]*\b(r\d+|ip|fp|sl|sb|lr)\b[^]]*\]!|\[sp\],-?(r\d+|ip|fp|sl|sb|lr)\b")
    stack = r"sp|r13"
    frame = r"r7|r11|fp"

    @classmethod
    def runs_in_kernel(cls, i):
        barrier = re.fullmatch(r"p?15,0,\w+,c?r?7,c?r?(?:10,\{?[45]\}?|5,\{?4\}?)", i.operands)
        return super().runs_in_kernel(i) and not (i.mnemonic.startswith("mcr") and barrier)
    conditions = r"(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)"
    raw = True  # the nop is told from the other hints by its encoding
    # The nops, as objdump shows their encodings: the hint (ARM e320f000,
    # Thumb bf00 and f3af 8000), and mov r0, r0 (e1a00000), which is the
    # nop of ARMv5, where the hint is not.
    NOPS = {"e320f000", "bf00", "f3af8000", "e1a00000"}

    @classmethod
    def is_nop(cls, shown):
        if shown and all(len(g) == 2 for g in shown):  # llvm-objdump: the bytes, little-endian
            b = bytes.fromhex("".join(shown))
            words = {b[::-1].hex(), b[1::-1].hex() + b[:1:-1].hex()}  # an ARM word, or Thumb halfwords
        else:  # GNU objdump: the words or halfwords
            words = {"".join(shown or ())}
        return bool(words & cls.NOPS)

    @classmethod
    def takes_own_address(cls, i):
        """adr, and any other read of pc than a branch's or a return's."""
        return i.mnemonic.startswith("adr") or "pc" in cls.registers(i.operands) and i.kind not in (
            "return", "indirect")

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        base = re.sub(r"\.[nw]$", "", m)
        i.memory = "[" in i.operands
        if (base == "nop" or m == "mov" and i.operands == "r0,r0") and cls.is_nop(i.shown):
            i.kind = "nop"  # (llvm-objdump shows ARMv5's as mov r0, r0)
        elif base == "nop":
            i.kind = "other"  # another hint that objdump shows as a nop
        elif base in cls.traps:
            i.kind = "trap"
        elif base == "b":
            i.kind = "jump"
        elif re.fullmatch(rf"b{cls.conditions}", base):
            i.kind, i.flags = "branch", True
        elif base in ("cbz", "cbnz"):
            i.kind, i.reads = "branch", tuple(cls.registers(ops[0]))
        elif re.fullmatch(rf"bx{cls.conditions}?", base) and i.operands == "lr":
            i.kind, i.conditional = "return", base != "bx"
        elif re.fullmatch(rf"pop{cls.conditions}?", base) and "pc" in i.operands and "^" not in i.operands:
            i.kind, i.conditional = "return", base != "pop"
        elif re.match(r"(ldm|pop)", base) and "pc" in cls.registers(i.operands):
            # pc loaded from the stack as a pop does (ldm, ldmia, ldmfd) is a
            # return, conditional where it carries a condition; from anywhere
            # else, or in another order, a jump to what was stored there.
            # With ^ it also restores the state of an exception: no return.
            popped = re.fullmatch(rf"ldm(?:ia|fd)?({cls.conditions})?", base)
            i.kind = "return" if popped and ops and ops[0] == "sp!" and "^" not in i.operands else "indirect"
            i.conditional = bool(popped and popped.group(1))
        elif re.fullmatch(rf"blx{cls.conditions}?", base) and not cls.registers(i.operands):
            i.kind = "call"  # to a label, in the other instruction set
        elif re.fullmatch(rf"bl{cls.conditions}?", base):
            i.kind = "call"
        elif base.startswith(("bx", "blx")) or "pc" in cls.registers(ops[0] if ops else "") and not re.match(
                r"(str|cmp|cmn|tst|teq|push|stm|vst)", base):
            i.kind = "indirect"  # a branch to a register, or any other write of pc
        elif base == "cmp":
            cls.compare(i, i.operands)
        elif base in ("add", "sub", "adds", "subs") and not re.search(r"[lsa][sor][lr]|rrx", i.operands):
            # Thumb's two-operand forms (add r0, r1; subs r3, #1) write the
            # first operand and read it too.
            sources = ops[1:] if len(ops) == 3 else ops
            cls.addsub(i, ops[0], sources, base.endswith("s"))


class RiscV64(Machine):
    """64-bit RISC-V: no flags; its branches compare two registers."""
    name = "64-bit RISC-V"
    passes = "riscv64"
    register = r"\b(?:zero|ra|sp|gp|tp|fp|[ast]\d+)\b"
    comment = "#"
    control = re.compile(r"(j|jal|jr|jalr|ret|call|tail|b(eq|ne|lt|ge|gt|le)\w*|c\.(j|jal|jr|jalr|beqz|bnez)"
                         r"|ecall|mret|sret|uret|wfi)$")
    system_calls = ("ecall",)
    traps = ("ebreak", "c.ebreak", "unimp", "c.unimp", ".insn")
    privileged = re.compile(r"csr\w*|rdcycle\w*|rdtime\w*|rdinstret\w*|wfi|sret|mret|sfence\.\w+|hfence\.\w+"
                            r"|f[rs](?:csr|rm|flags)i?|wrs\.\w+")
    thread = r"\b(?:tp|gp)\b"
    link = r"ra"
    restores = r"^(c\.)?l[dw](sp)? ra,.*\(sp\)|^c\.l[dw]sp ra,"
    plain = re.compile(r"add|addw|addi|addiw|sub|subw|neg|negw|and|andi|or|ori|xor|xori|not|sll|sllw|slli|slliw"
                       r"|srl|srlw|srli|srliw|sra|sraw|srai|sraiw|slt|sltu|slti|sltiu|seqz|snez|sltz|sgtz|lui|li"
                       r"|mv|sext\.[bhw]|zext\.[bhw]|mul|mulw|mulh|mulhu|mulhsu|div|divu|divw|divuw|rem|remu"
                       r"|remw|remuw|l[bhw]u?|ld|s[bhwd]|nop|fence|fence\.tso|sh[123]add(\.uw)?|add\.uw"
                       r"|slli\.uw|andn|orn|xnor|minu?|maxu?|rolw?|rori?w?|rev8|orc\.b|clzw?|ctzw?|cpopw?"
                       r"|b(set|clr|inv|ext)i?|czero\.(eqz|nez)|c\.(add|addw|addi|addiw|addi16sp|addi4spn|sub"
                       r"|subw|and|andi|or|xor|mv|li|lui|slli|srli|srai|l[wd]|l[wd]sp|s[wd]|s[wd]sp|nop)")
    stack = r"sp"
    frame = r"s0|fp"
    # A fence that orders nothing (pause), and a write of the zero register:
    # hints.
    unplain = r"\bunknown\b|^\S+ zero,"
    zero = ("zero",)
    addressing = ("addi", "add")
    relative = ("auipc", "lla", "la")

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.memory = "(" in i.operands
        if m == "nop":
            i.kind = "nop"
        elif m in cls.traps:
            i.kind = "trap"
        elif m == "j":
            i.kind = "jump"
        elif re.fullmatch(r"b(eq|ne|lt|ge|ltu|geu|gt|le|gtu|leu)", m) and len(ops) == 3:
            i.kind, i.reads = "branch", tuple(cls.registers(",".join(ops[:2])))
        elif re.fullmatch(r"b(eq|ne|lt|ge|gt|le)z", m) and len(ops) == 2:
            i.kind, i.reads = "branch", tuple(cls.registers(ops[0])) + ("zero",)
        elif m == "ret" and not ops:
            i.kind = "return"
        elif m in ("jr", "jalr"):
            i.kind = "indirect"
        elif m in ("jal", "call"):
            i.kind = "call"
        elif m in ("addw", "subw", "addiw", "add", "sub", "addi") and len(ops) == 3:
            cls.addsub(i, ops[0], ops[1:], False)
            i.narrow = m.endswith("w")
        if i.kind == "branch" and len(i.reads) != 2:
            i.refused = "compares no two registers"


class LoongArch64(Machine):
    """LoongArch64: no flags; its branches compare two registers, or one and
    zero (beqz, bnez). GNU objdump gives a branch's destination in a comment
    after its offset, which the reader takes in the offset's place."""
    name = "LoongArch64"
    passes = "loongarch64"
    register = r"\$(?:zero|ra|tp|sp|fp|u0|a[0-7]|t[0-8]|s[0-8]|r\d+)\b"
    comment = None
    control = re.compile(r"(b|bl|beq|bne|blt|bge|bltu|bgeu|bgt|ble|bgtu|bleu|b(eq|ne|lt|ge|gt|le)z|bceqz|bcnez|jr"
                         r"|jirl|ret"
                         r"|syscall|ertn|idle)$")
    system_calls = ("syscall",)
    traps = ("break", "dbcl")
    privileged = re.compile(r"csr\w*|iocsr\w*|cpucfg|rdtime\w*|idle|ertn|cacop|tlb\w*|ldpte|lddir")
    thread = r"\$(?:tp|r2)\b"
    link = r"\$(?:ra|r1)"
    restores = r"^ld\.[dw] \$(?:ra|r1),\$(?:sp|r3),"
    stores = r"st\.\w+|stptr\.\w+|stx\.\w+"
    plain = re.compile(r"add\.[wd]|addi\.[wd]|addu16i\.d|sub\.[wd]|alsl\.\w+|lu12i\.w|lu32i\.d|lu52i\.d|and"
                       r"|andi|or|ori|xor|xori|nor|andn|orn|(sll|srl|sra|rotr)i?\.[wd]|slti?|sltui?|mul\.\w+"
                       r"|mulh\.\w+|mulw\.\w+|div\.\w+|mod\.\w+|ext\.w\.[bh]|bstrins\.\w+|bstrpick\.\w+"
                       r"|maskeqz|masknez|ld\.\w+|st\.\w+|ldptr\.\w+|stptr\.\w+|ldx\.\w+|stx\.\w+|move"
                       r"|li\.[wd]|nop|dbar|ibar|clz\.\w+|ctz\.\w+|clo\.\w+|cto\.\w+|revb\.\w+"
                       r"|bytepick\.\w+|sext\.w|preld")
    stack = r"\$(?:sp|r3)"
    frame = r"\$(?:fp|s9|r22)"
    zero = ("$zero", "$r0")
    relative = ("pcaddi", "pcaddu12i", "pcaddu18i", "pcalau12i", "la.local", "la.pcrel", "la.global", "la")

    @classmethod
    def read(cls, i):
        i.operands = re.sub(r"-?\d+#(?:0x)?([0-9a-f]+ <)", r"\1", i.operands)
        i.operands = re.sub(r"#.*$", "", i.operands)
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.memory = "(" in i.operands or m.startswith(("ld", "st"))
        if m == "nop":
            i.kind = "nop"
        elif m in cls.traps:
            i.kind = "trap"
        elif m == "b":
            i.kind = "jump"
        elif m == "bl":
            i.kind = "call"
        elif re.fullmatch(r"b(eq|ne|lt|ge|ltu|geu|gt|le|gtu|leu)", m) and len(ops) == 3:
            i.kind, i.reads = "branch", tuple(cls.registers(",".join(ops[:2])))
        elif re.fullmatch(r"b(eq|ne|lt|ge|gt|le)z", m) and len(ops) == 2:  # GNU objdump's blez, bgtz ...
            i.kind, i.reads = "branch", tuple(cls.registers(ops[0])) + ("zero",)
        elif m == "ret" and not ops:
            i.kind = "return"
        elif m in ("jr", "jirl"):
            i.kind = "indirect"
        elif m in ("add.w", "sub.w", "addi.w", "add.d", "sub.d", "addi.d") and len(ops) == 3:
            cls.addsub(i, ops[0], ops[1:], False)
            i.narrow = m.endswith(".w")
        if i.kind == "branch" and len(i.reads) != 2:
            i.refused = "compares no two registers"


class Power(Machine):
    """64-bit POWER, little-endian. The comparisons and the record forms
    (add., addic.) set condition register field 0, which the branches read;
    a comparison or branch on another field is in no clause. bdnz and bdz
    step the count register and branch on it: a counter step and its X."""
    name = "POWER"
    passes = "power"
    register = r"\b(?:r\d+|ctr)\b"
    comment = "#"
    # Every branch's mnemonic starts with b (bpermd and the byte reverses
    # aside); sc and scv enter the kernel.
    control = re.compile(r"(b(?!permd$|r[dwh]$)\w*[+-]?|sc|scv|rfid|rfscv)$")
    system_calls = ("sc", "scv")
    # The traps: tw, td and their immediate forms, by any condition (trap,
    # tweq, twlgti ...), and attn.
    traps = re.compile(r"(t[wd](eq|ne|lt|le|gt|ge|nl|ng|llt|lle|lgt|lge|lnl|lng|u)?i?|trap|attn)")
    relative = ("addpcis", "lnia", "subpcis")
    # mtctr, mflr and the like are extended mnemonics of mtspr: objdump shows
    # mtspr and mfspr for the other registers alone.
    privileged = re.compile(r"mfspr|mtspr|mfpvr|mfmsr|mtmsrd?|mftbu?|mfdcr|mtdcr|mfsrin?|mtsrin?|wait|rfid|hrfid"
                            r"|mfsprg\d?|mtsprg\d?|mfsrr[01]|mtsrr[01]|mfdar|mfdsisr|m[ft](?:ppr|tar|vrsave|udscr|amr"
                            r"|dscr|bhrb\w*|fscr|tfhar|tfiar|texasr\w*|ebb\w+|bescr\w*|sier|siar|sdar|mmcr\w*|pmc\d)|darn")
    thread = r"\br13\b"
    plain = re.compile(r"(add\w*|subf\w*|sub\w*|neg\w*|and|andc|andi|andis|or|orc|ori|oris|xor|xori|xoris|nand"
                       r"|nor|eqv|not|exts[bhw]\w*|s[lr][dw]i?|sra[dw]i?|rl\w+|rot\w+|clr\w+|ins\w+|ext[lr][dw]i"
                       r"|mul\w*|div\w*|mod\w*|cmp\w*|li|lis|la|mr|nop|l[bhw]zu?x?|lh[ab]u?x?|lwax?|ldu?x?"
                       r"|st[bhwd]u?x?|isel\w*|cntlz[dw]|cnttz[dw]|popcnt[bdw]|sync|lwsync|hwsync|isync|eieio"
                       r"|mflr|mfcr|mfocrf|mtcrf|mtocrf|cr\w+|mtctr|mfctr)\.?")
    # or RX,RX,RX (mr RX,RX) of these registers is a priority hint, which
    # the hypervisor acts on.
    unplain = (r"^(mr\.? (r?\d+),\2|or\.? (r?\d+),\3,\3)$"
               # r1 moved by a register, as an indexed update form writes its base back
               r"|^(?:l|st)\w*ux\.? [^,]+,r?1,")
    stack = r"r1"
    frame = r"r31"

    @classmethod
    def writes_link(cls, i):
        """mtlr, or mtspr of the link register (8): a leaf keeps it."""
        return i.mnemonic == "mtlr" or i.mnemonic == "mtspr" and i.operands.startswith("8,")
    raw = True  # a conditional branch's hint bits, in its BO field; its link bit
    assembler_registers = (r"\b(c?r\d+)\b", r"%\1")  # as LLVM's assembler spells them

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        if m[-1:] in ("+", "-"):
            i.refused, i.hinted = "carries a static hint, which may be against its path", True
        word = int.from_bytes(i.raw, "little") if i.raw and len(i.raw) == 4 else None
        if word is not None and word >> 26 == 16 and (word >> 21) & 31 not in (4, 12, 16, 18):
            # bc: BO 4 and 12 branch on a bit of the condition register,
            # 16 and 18 on the count; any other BO holds hint bits.
            i.refused, i.hinted = f"carries a static hint (BO {(word >> 21) & 31})", True
        m = m.rstrip("+-")
        i.memory = "(" in i.operands
        field0 = not re.match(r"cr[1-7]", i.operands)
        opcode = word >> 26 if word is not None else None
        links = word is not None and word & 1 and (opcode in (16, 18) or opcode == 19 and (word >> 1) & 1023 in (
            16, 528, 560))  # LK set: b, bc, bclr, bcctr, bctar that write lr
        if m == "nop":
            i.kind = "nop"
        elif cls.traps.fullmatch(m):
            i.kind = "trap"
        elif links and opcode == 19:
            i.kind = "indirect"  # a call through lr, ctr or tar
        elif links:
            i.kind = "call"  # bl, bla, bcl, beql ...: each writes lr as a call does
        elif m == "b":
            i.kind = "jump"
        elif m in ("bctr", "bctrl", "bcctr", "bcctrl"):
            i.kind = "indirect"
        elif m == "blr":
            i.kind = "return"
        elif re.fullmatch(r"b(eq|ne|lt|ge|gt|le|so|ns)lr", m):
            i.kind, i.conditional = "return", True
        elif re.fullmatch(r"b(eq|ne|lt|ge|gt|le|so|ns)", m) and field0:
            i.kind, i.flags = "branch", True
        elif m in ("bdnz", "bdz"):
            i.kind, i.writes, i.reads, i.immediate = "addsub", ("ctr",), ("ctr",), True
            i.counting = True
        elif m == "bl":
            i.kind = "call"
        elif m in ("cmpw", "cmpd") and field0:
            cls.compare(i, i.operands)
            i.narrow = m == "cmpw"
        elif m in ("add", "add.", "addi", "addic."):
            cls.addsub(i, ops[0], ops[1:], m.endswith("."))
        elif m in ("subf", "subf."):  # subf d, a, b: d = b - a
            cls.addsub(i, ops[0], [ops[2], ops[1]] if len(ops) == 3 else ops, m.endswith("."))


class Z(Machine):
    """IBM Z (s390x). Its arithmetic sets the condition code, which the
    branches read; crj and cij compare and branch in one, as RISC-V's
    branches do; brct steps a counter and branches on it."""
    name = "IBM Z"
    passes = "s390x"
    register = r"%r\d+"
    comment = "#"
    control = re.compile(r"(j\w*|b\w*|c[lg]*[ri][jb]\w*|c[lg]*i[jb]\w*|svc|lpswe?|ex|exrl)$")
    system_calls = ("svc",)
    traps = ("trap2", "trap4", "mc", ".long", ".short")
    # The compares and loads that trap, by any condition (cite, clgrtnl ...),
    # and the access registers, which hold the thread pointer.
    privileged = re.compile(r"(crt|cgrt|cit|cgit|clrt|clgrt|clfit|clgit|clt|clgt)(h|l|e|lh|nh|nl|ne|he|le)?"
                            r"|lat|lgat|lfhat|llgfat|llgtat|ear|sar|lam|lamy|stam|stamy|cpya|ectg|diag|stfle|ecag|stidp")
    link = r"%r14"
    restores = r"^lmg?y? .*\(%r1[15]\)|^lg? %r14,.*\(%r1[15]\)"  # from the stack, by its pointer or the frame's
    plain = re.compile(r"a|ar|ag|agr|ark|agrk|ah|ahi|ahik|aghi|aghik|agf|agfr|afi|agfi|al|alr|alg|algr|alrk|algrk"
                       r"|algf|algfr|alfi|algfi|alc|alcr|alcg|alcgr|s|sr|sg|sgr|srk|sgrk|sgf|sgfr|sl|slr|slg|slgr"
                       r"|slrk|slgrk|slgf|slgfr|slfi|slgfi|slb|slbr|slbg|slbgr|l|lg|ly|lh|lhy|lgh|lb|lgb|llc|llgc"
                       r"|llh|llgh|llgf|lgf|lr|lgr|lgfr|llgfr|lhr|lghr|lbr|lgbr|llcr|llgcr|llhr|llghr|lhi|lghi|lgfi"
                       r"|llil[fhl]|llih[fhl]|iil[fhl]|iih[fhl]|la|lay|lt|ltg|ltr|ltgr|ltgfr|lcr|lcgr|lcgfr|lpr|lpgr"
                       r"|lpgfr|lnr|lngr|lngfr|st|sty|stg|sth|sthy|stc|stcy|stm|stmy|stmg|lm|lmy|lmg|c|cg|cy|cr"
                       r"|cgr|cgfr|cl|clg|clr|clgr|clgfr|chi|cghi|cfi|cgfi|clfi|clgfi|n|ng|nr|ngr|nrk|ngrk"
                       r"|nil[fhl]|nih[fhl]|o|og|or|ogr|ork|ogrk|oil[fhl]|oih[fhl]|x|xg|xr|xgr|xrk|xgrk|xilf|xihf"
                       r"|sllg?k?|srlg?k?|srag?k?|slag?k?|rllg?|risbgn?|risbhg|risblg|rnsbg|rosbg|rxsbg|ms|msr|msg"
                       r"|msgr|msgf|msgfr|msfi|msgfi|mhi|mghi|loc\w*|stoc\w*|nopr?|flogr|popcnt|lrvg?r?|strvg?"
                       r"|ldgr|lgdr|ipm")
    stack = r"%r15"
    frame = r"%r11"
    # larl, and the loads, stores and comparisons relative to the
    # instruction's own address.
    relative = ("larl", "lrl", "lgrl", "lgfrl", "llgfrl", "lhrl", "lghrl", "llhrl", "llghrl", "strl", "stgrl",
                "sthrl", "crl", "cgrl", "cgfrl", "chrl", "cghrl", "clrl", "clgrl", "clgfrl", "clhrl", "clghrl",
                "pfdrl", "exrl")
    conditions = r"(o|h|nle|l|nhe|lh|ne|nz|e|z|nlh|he|nl|le|nh|no|p|m|nm|np)"

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.memory = "(" in i.operands
        i.narrow = not re.fullmatch(r"[a-z]+g[a-z]*", m) or m in ("j", "jg")
        if m in ("nop", "nopr", "jnop", "jgnop"):
            i.kind = "nop"
        elif m in cls.traps:
            i.kind = "trap"
        elif m in ("ex", "exrl"):
            i.kind = "indirect"  # runs another instruction, which may be a branch
        elif m in ("j", "jg"):
            i.kind = "jump"
        elif re.fullmatch(rf"jg?{cls.conditions}", m):
            i.kind, i.flags = "branch", True
        elif re.fullmatch(rf"c[lg]*rj{cls.conditions}", m) and len(ops) == 3:
            i.kind, i.reads = "branch", tuple(cls.registers(",".join(ops[:2])))
            i.narrow = "g" not in m
        elif re.fullmatch(rf"c[lg]*ij{cls.conditions}", m) and len(ops) == 3:
            i.kind, i.reads = "branch", tuple(cls.registers(ops[0])) + ("zero",)
            if ops[1] != "0":
                i.refused = "compares with a constant other than 0"
        elif m in ("brct", "brctg") and len(ops) == 2:
            i.kind, i.writes, i.reads, i.immediate = "addsub", tuple(cls.registers(ops[0])), (), True
            i.reads, i.counting = i.writes, True
        elif m == "br" and i.operands == "%r14":
            i.kind = "return"
        elif re.fullmatch(rf"b{cls.conditions}r", m) and ops[-1] == "%r14":
            i.kind, i.conditional = "return", True
        elif m in ("br", "basr", "bcr", "bc", "bas", "bal", "balr") or re.fullmatch(
                rf"b{cls.conditions}r?", m):
            i.kind = "indirect"
        elif m in ("brasl", "bras"):
            i.kind = "call"
        elif m in ("cr", "cgr"):
            cls.compare(i, i.operands)
        elif m in ("ar", "sr", "agr", "sgr") and len(ops) == 2:
            cls.addsub(i, ops[0], ops, True)
        elif m in ("ark", "srk", "agrk", "sgrk") and len(ops) == 3:
            cls.addsub(i, ops[0], ops[1:], True)
        elif m in ("ahi", "aghi", "afi", "agfi") and len(ops) == 2:
            cls.addsub(i, ops[0], ops, True)
        elif m in ("ahik", "aghik") and len(ops) == 3:
            cls.addsub(i, ops[0], ops[1:], True)
        if i.kind == "branch" and len(i.reads) not in (0, 2):
            i.refused = "compares no two registers"


class Mips(Machine):
    """MIPS, 64-bit (n64) or 32-bit (o32), little-endian. No flags: slt and
    sltu set a register that the next branch compares with zero, which
    stands for the comparison's flags. Each branch's delay slot runs before
    the branch takes effect, so the reader moves it ahead of the branch. A
    nop there is part of its branch, not a token of its own. A slot that
    writes what its branch reads, a branch in a slot, and the "likely"
    branches, whose slots run on one path only, are in no clause."""
    name = "MIPS"
    passes = "mips"
    zeros_are_nops = True
    assembler_registers = (r"\b(zero|at|v[01]|a[0-7]|t\d|s[0-8]|k[01]|gp|sp|fp|ra)\b", r"$\1")
    register = r"\b(?:zero|at|v[01]|a[0-7]|t\d|s[0-8]|k[01]|gp|sp|fp|ra)\b"
    comment = "#"
    control = re.compile(r"(b\w*|j\w*|syscall|eret|deret|wait)$")  # break is a trap
    system_calls = ("syscall",)
    # break, sdbbp, and the conditional traps: teq, tge, tgeu, tlt, tltu,
    # tne and their immediate forms.
    traps = re.compile(r"break|sdbbp|t(eq|ne|ge|geu|lt|ltu)i?|t(ge|lt)iu")
    relative = ("addiupc", "auipc", "aluipc", "lwpc", "lwupc", "ldpc")  # MIPS32r6 and MIPS64r6
    privileged = re.compile(r"rdhwr|d?mfc0|d?mtc0|cache|wait|eret|deret|tlb\w+|cfc1|ctc1")
    thread = r"\$(?:k0|k1|26|27)\b"
    link = r"\$?(?:ra|31)"
    restores = r"^l[dw] \$?(?:ra|31),.*\(\$?(?:sp|29)\)"
    # The adds and subtracts that do not trap on overflow alone.
    plain = re.compile(r"addu|addiu|daddu|daddiu|subu|dsubu|negu|dnegu|and|andi|or|ori|xor|xori|nor|not|lui"
                       r"|d?li|move|sll|srl|sra|sllv|srlv|srav|dsll(32|v)?|dsrl(32|v)?|dsra(32|v)?|slti?u?|mul|muh"
                       r"|mulu|muhu|d?multu?|dmul|maddu?|msubu?|mf(hi|lo)|mt(hi|lo)|l[bh]u?|lwu?|ld|lw[lr]|ld[lr]"
                       r"|s[bhwd]|sw[lr]|sd[lr]|nop|movn|movz|seb|seh|wsbh|dsbh|dshd|d?ext[mu]?|d?ins[mu]?"
                       r"|d?rotrv?|drotr32|d?cl[zo]|sync|pref|seleqz|selnez")
    stack = r"\$?(?:sp|29)"
    frame = r"\$?(?:fp|s8|30)"
    zero = ("zero",)

    @classmethod
    def read(cls, i):
        m, ops = i.mnemonic, cls.operands_of(i.operands)
        i.memory = "(" in i.operands
        if m == "nop":  # only the word 0 (ssnop and ehb are barriers)
            i.kind = "nop"
        elif cls.traps.fullmatch(m):
            i.kind = "trap"
        elif m in ("b", "j"):
            i.kind = "jump"
        elif re.fullmatch(r"b(eq|ne)", m) and len(ops) == 3:
            i.kind, i.reads = "branch", tuple(cls.registers(",".join(ops[:2])))
        elif re.fullmatch(r"b(eq|ne|lt|ge|le|gt)z", m) and len(ops) == 2:
            i.kind, i.reads = "branch", tuple(cls.registers(ops[0])) + ("zero",)
        elif m == "jr" and i.operands == "ra":
            i.kind = "return"
        elif m in ("jr", "jalr", "jr.hb", "jalr.hb"):
            i.kind = "indirect"
        elif m in ("jal", "bal", "bltzal", "bgezal", "bltzall", "bgezall"):
            i.kind = "call"
        elif m in ("slt", "sltu") and len(ops) == 3 and len(cls.registers(",".join(ops[1:]))) == 2:
            i.kind, i.writes, i.reads = "compare", tuple(cls.registers(ops[0])), tuple(
                cls.registers(",".join(ops[1:])))
        elif m in ("addu", "subu", "daddu", "dsubu", "addiu", "daddiu") and len(ops) == 3:
            cls.addsub(i, ops[0], ops[1:], False)
            i.narrow = not m.startswith("d")
        if i.kind == "branch" and "zero" in i.reads and i.reads[0] == "zero":
            i.kind = "jump" if m == "beq" and i.reads == ("zero", "zero") else i.kind

    @staticmethod
    def slots(code):
        """Moves each branch's delay slot ahead of it, giving the slot the
        branch's address, so that a branch to it lands where the pair
        starts; drops a nop there."""
        k = 0
        while k < len(code) - 1:
            i, slot = code[k], code[k + 1]
            if i.kind in ("branch", "jump", "return", "indirect", "call") and not i.kernel:
                if slot.kind in ("branch", "jump", "return", "indirect", "call") or set(
                        slot.writes) & set(i.reads):
                    # Followed where it goes, and in no clause.
                    i.kind = "indirect" if i.kind != "branch" else i.kind
                    i.refused = "has a delay slot that is a branch or writes what it reads"
                elif slot.kind == "nop":
                    del code[k + 1]  # an empty slot is part of its branch
                    i.empty_slot = True
                    k -= 1
                else:
                    i.empty_slot = False
                    i.address, slot.address = slot.address, i.address
                    code[k], code[k + 1] = slot, i
                k += 2
            else:
                k += 1


def architecture(disassembly):
    """The reader of the machine code that objdump shows: the one of the
    passes of its file format's row of cmake/processors.txt."""
    match = re.search(r"file format (\S+)", disassembly)
    kind = match.group(1) if match else "?"
    row = processors.row_of_format(kind)
    # A row with no passes of its own is read as the rows of its ELF machine
    # that have some (ppc64 as ppc64el).
    passes = {r["passes"] for r in processors.rows() if row and r["machine"] == row["machine"]} if row else set()
    if row and row["passes"] != "-":
        passes = {row["passes"]}
    readers = [m for m in Machine.__subclasses__() if m.passes in passes]
    if not readers:
        sys.exit(f"mulmod_loop_shape.py: machine code of a kind it cannot read: {kind}")
    return readers[0]


def functions(disassembly, arch):
    """{symbol: [Instruction]} from objdump -d (GNU or LLVM)."""
    found, current = {}, None
    for line in disassembly.splitlines():
        header = re.match(r"^([0-9a-f]+) <(.+)>:$", line)
        if header:
            current = found.setdefault(header.group(2), [])
            continue
        if re.fullmatch(r"\s+\.\.\.", line) and current:  # zeros objdump skipped: no code
            current.append(Instruction(current[-1].address + 1, "...", ""))
            continue
        if re.fullmatch(r"\s+\.\.\.", line) and current is not None:
            current.append(Instruction(-1, "...", ""))
            continue
        raw = shown_bytes = None
        if getattr(arch, "raw", False):  # objdump's bytes column (llvm-objdump's after a space)
            shown = re.match(r"^(\s+[0-9a-f]+:)\s+((?:[0-9a-f]{2}){1,4}(?: (?:[0-9a-f]{2}){1,4})*)\s*\t(.*)$",
                             line)
            if shown:
                line, raw = f"{shown.group(1)}\t{shown.group(3)}", bytes.fromhex(shown.group(2))
                shown_bytes = shown.group(2).split()
        instruction = re.match(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if instruction and current is not None:
            mnemonic, operands = instruction.group(2), instruction.group(3)
            while mnemonic in arch.prefixes:  # a prefix objdump shows apart: the instruction follows
                mnemonic, _, operands = operands.partition(" ")
            if not mnemonic:
                continue
            comment = ""
            if arch.comment:
                operands, _, comment = operands.partition(arch.comment)
            operands = re.sub(r"\s+", "", operands)  # llvm-objdump: "%a, %b"
            operands = re.sub(r"([0-9a-f])<", r"\1 <", operands)
            i = Instruction(int(instruction.group(1), 16), mnemonic, operands)
            i.raw, i.shown, i.comment = raw, shown_bytes, comment.strip()
            arch.read(i)
            if i.mnemonic in ("(bad)", "<unknown>") and not getattr(i, "hint", False):
                i.kind = "trap"  # bytes that decode as no instruction
            if arch.runs_in_kernel(i):
                i.kind = "trap"
            if i.mnemonic in arch.system_calls or i.kind == "trap":
                i.kind, i.kernel = "call", True  # into the kernel, which may run a handler of the trap
            elif i.kind == "other" and arch.control and arch.control.match(i.mnemonic):
                # A change of the flow that the reader does not know: followed
                # where objdump gives its destination, in no clause, and
                # otherwise indirect.
                if re.search(r"(?:^|[ ,])(?:0x)?[0-9a-f]+ <", i.operands):
                    i.kind, i.conditional = "branch", True
                    i.refused, i.unknown = "is a change of the flow in no clause", True
                else:
                    i.kind = "indirect"
            if i.kind in ("branch", "jump") or i.counting:
                match = re.search(r"(?:^|[ ,])(?:0x)?([0-9a-f]+) <", i.operands)
                i.target = int(match.group(1), 16) if match else None
                i.memory = False  # the destination is no operand in memory
            current.append(i)
    for body in found.values():
        if hasattr(arch, "slots"):
            arch.slots(body)
    return found


# A symbol's name, less the underscore that some systems put before it and
# the dot of 64-bit POWER's first ABI, which names a function's code
# (.main) apart from its descriptor (main).
def bare(name):
    return name.lstrip("._")


def routine(found):
    names = [name for name in found if bare(name) == bare(ROUTINE)]
    return (names[0], found[names[0]]) if names else (None, [])


def flow(code):
    """Each instruction's successors, by index; None stands for a destination
    outside the routine or unknown."""
    at = {i.address: index for index, i in enumerate(code)}
    successors = []
    for index, i in enumerate(code):
        nexts = []
        if i.kind in ("branch", "jump") or i.counting:
            nexts.append(at.get(i.target))
        if i.kind not in ("jump", "indirect", "return", "trap") or i.conditional:
            nexts.append(index + 1 if index + 1 < len(code) else None)
        successors.append(nexts)
    return successors


def loops(successors):
    """The parts of the flow that come back to themselves (Tarjan's
    strongly connected components with a cycle), as sets of indices."""
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        work = [(v, iter(successors[v]))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        while work:
            node, children = work[-1]
            child = next(children, "end")
            if child == "end":
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    part = set()
                    while True:
                        w = stack.pop()
                        on.discard(w)
                        part.add(w)
                        if w == node:
                            break
                    if len(part) > 1 or node in successors[node]:
                        found.append(part)
            elif child is None:
                continue
            elif child not in index:
                index[child] = low[child] = counter[0]
                counter[0] += 1
                stack.append(child)
                on.add(child)
                work.append((child, iter(successors[child])))
            elif child in on:
                low[node] = min(low[node], index[child])

    for v in range(len(successors)):
        if v not in index:
            visit(v)
    return sorted(found, key=min)


def tokens(arch, code, turn):
    """Sets each instruction's token. Returns the failures of the clauses
    from others to width, each as (clause, what), and s."""
    failures = []
    for k in sorted(turn):
        i = code[k]
        if i.refused:
            failures.append(("others", f"{i} {i.refused}"))
        elif i.kind == "addsub":
            i.token = "K" if i.immediate else "S"
        elif i.kind == "compare":
            i.token = "C"
        elif i.kind == "branch":
            i.token = "B"  # or X: which one, the pass clause tells by what it reads
        elif i.kind in ("nop", "jump"):
            i.token = {"nop": "N", "jump": "J"}[i.kind]
        else:
            failures.append(("others", f"{i} is no step, comparison, counter step, branch or nop"))
    if failures:
        return failures, None
    instructions = [code[k] for k in sorted(turn)]
    for i in instructions:
        if i.memory and i.token != "N":
            failures.append(("memory", f"{i} has an operand in memory"))
    if failures:
        return failures, None
    steps = [i for i in instructions if i.token == "S"]
    sums = {i.writes[0] for i in steps}
    if len(sums) != 1:
        return [("one-s", f"steps write {len(sums)} registers: " + "; ".join(map(str, steps)))], None
    (s,) = sums
    for i in steps:
        if sorted(i.reads).count(s) != 1 or len(i.reads) != 2:
            failures.append(("one-s", f"{i} does not add another register to s"))
    if failures:
        return failures, s
    # What the adding steps add, and what the subtracting steps subtract.
    operand_of = {}
    for i in steps:
        other = next(r for r in i.reads if r != s)
        operand_of.setdefault(sign_of(i), {}).setdefault(other, []).append(i)
        if other in arch.zero:
            failures.append(("one-s", f"{i} steps s by the zero register: a pass that does nothing"))
    for sign, others in operand_of.items():
        if len(others) > 1:
            failures.append(("one-s", f"the steps {sign} {len(others)} registers: "
                             + "; ".join(str(i) for group in others.values() for i in group[:1])))
    for i in instructions:
        if i.token == "C" and s in i.writes:
            failures.append(("one-s", f"{i} writes s, and is no step"))
    if failures:
        return failures, s
    # What s is compared with: the subtracted register, or zero, one of them.
    allowed = set(operand_of.get("subtract", ())) | {"zero", *arch.zero}
    against = {}
    for i in instructions:
        if i.token in ("C", "B") and s in i.reads and len(set(i.reads)) == 2:  # s with itself: pass
            against.setdefault(next(r for r in i.reads if r != s), []).append(i)
    if len(against) > 1 or set(against) - allowed:
        failures.append(("one-s", "s is compared with " + "; ".join(
            f"{r} ({group[0]})" for r, group in against.items())
            + ", not with one register, the subtracted one or zero"))
        return failures, s
    counted = [i for i in instructions if i.token == "K"]
    counters = {i.writes[0] for i in counted}
    operands = {r for i in instructions if i.token in ("S", "C") for r in i.reads}
    if len(counters) > 1:
        failures.append(("counter", "counter steps write " + "; ".join(map(str, counted))))
    for i in counted:
        if i.writes[0] == s or i.writes[0] in operands:
            failures.append(("counter", f"{i} steps s or an operand of the passes, not a counter"))
    if failures:
        return failures, s
    for i in instructions:
        if i.token in ("S", "C", "K") and not i.narrow:
            failures.append(("width", f"{i} works on 64 bits"))
    return failures, s


def check(arch, found):
    """The failures of mul_mod_adding by the first clause it fails, each as
    (clause, what), and how many steps its turn holds."""
    name, code = routine(found)
    if all(i.mnemonic == "..." for i in code):
        return [("own", "no mul_mod_adding of its own, or one without code (inlined, or "
                 f"specialised: {sorted(n for n in found if ROUTINE in n)})")], 0
    # On 64-bit POWER a function that sets up its TOC pointer is called at
    # its local entry, past those two instructions.
    entries = (f"<{name}>", f"<{name}+0x8>") if arch.passes == "power" else (f"<{name}>",)
    if not any(i.kind == "call" and any(e in i.operands for e in entries)
               for n, body in found.items() if bare(n) == "main" for i in body):
        return [("called", "main does not call mul_mod_adding")], 0
    successors = flow(code)
    reached, pending = set(), [0]
    while pending:  # from the entry (the padding after the end is never reached)
        k = pending.pop()
        if k is not None and k not in reached:
            reached.add(k)
            pending.extend(successors[k])
    # Every instruction of it, reached or not: a return before its end may
    # stand for a jump, which the flow does not follow.
    left = [code[k] for k, nexts in enumerate(successors)
            if code[k].kind == "indirect" or None in nexts and code[k].kind in ("branch", "jump")
            or k in reached and None in nexts]
    if left:
        return [("indirect", f"{i} jumps indirectly or out of mul_mod_adding") for i in left], 0
    own = re.compile(rf"<{re.escape(name)}(\+0x[0-9a-f]+)?>")
    addressed = [i for i in code if arch.takes_own_address(i) or i.mnemonic in arch.addressing
                 and (own.search(i.operands) or own.search(i.comment))]
    if addressed:
        return [("indirect", f"{i} takes an address relative to its own, which may be of "
                 "mul_mod_adding's own code") for i in addressed], 0
    # A routine that calls, which the next clause fails, saves and restores
    # its link register as it likes.
    links = [] if any(i.kind == "call" for i in code) else [i for i in code if arch.writes_link(i)]
    if links:
        return [("indirect", f"{i} writes the link register, through which a return then jumps") for i in links], 0
    # The frame pointer is a pointer too where the stack pointer is set from
    # it; elsewhere it is a register like the others.
    frame = re.compile(arch.frame) if arch.frame else None
    framed = bool(frame) and any(re.fullmatch(arch.stack, r) for i in code if i.kind == "other"
                                 for r in re.findall(arch.register, (arch.operands_of(i.operands) or [""])[0])
                                 if any(frame.fullmatch(s) for s in re.findall(
                                     arch.register, ",".join(arch.operands_of(i.operands)[1:]))))
    calls = any(i.kind == "call" for i in code)
    moved = [] if calls else [i for i in code if arch.moves_stack(i, framed)]
    if moved:
        return [("indirect", f"{i} moves the stack pointer to another address, from which a return's "
                 "address is then loaded") for i in moved], 0
    threads = [i for i in code if arch.thread and i.kind != "nop" and re.search(arch.thread, i.operands)]
    if threads:
        return [("indirect", f"{i} reads through the thread pointer, data that may hold an address of "
                 "mul_mod_adding's own code") for i in threads], 0
    jumps = arch.false_returns(code, successors)
    if jumps:
        return [("indirect", f"{i} returns where the stack may not hold the caller's address: "
                 "a jump to what mul_mod_adding wrote") for i in jumps], 0
    calls = [i for i in code if i.kind == "call"]
    if calls:
        return [("no-call", f"{i} calls out of mul_mod_adding") for i in calls], 0
    repeated = [i for i in code if i.mnemonic in arch.repeats]
    if repeated:
        return [("one-loop", f"{i} is a loop of its own, in one instruction") for i in repeated], 0
    parts = loops(successors)
    if not parts:
        return [("loop", "no loop")], 0
    if len(parts) > 1:
        return [("one-loop", f"{len(parts)} loops, from "
                 + ", ".join(f"{code[min(p)].address:x}" for p in parts))], 0
    (turn,) = parts
    # Outside the turn, what the flow reaches: the way in and the way out.
    outside = [code[k] for k in sorted(reached) if k not in turn]
    unplain = [i for i in outside if i.kind in ("other", "addsub", "compare") and not arch.is_plain(i)]
    if unplain:
        return [("plain", f"{i} is no plain instruction of {arch.name}: it may trap into the kernel, or the "
                 "kernel or a hypervisor may run it") for i in unplain], 0
    hinted = [i for i in outside if i.hinted]
    if hinted:
        return [("plain", f"{i} carries a static hint, which may be against its path") for i in hinted], 0
    unknown = [i for i in outside if i.unknown]
    if unknown:
        return [("plain", f"{i} is a change of the flow that the reader does not know (a hint, a link, "
                 "another instruction set)") for i in unknown], 0
    failures, s = tokens(arch, code, turn)
    if failures:
        return failures, 0
    steps = [k for k in turn if code[k].token == "S"]

    def reads_s(i):
        return s in i.reads

    def token(k, previous):
        """The token that k stands for on a path, given the instruction before.
        A branch is B after a comparison of s whose flags (or, on MIPS, whose
        register) it reads, or where it compares s with another register or
        with zero itself (RISC-V, Z's crj, MIPS's bltz). It is X after a
        counter step whose flags or register it reads; otherwise it is in no
        clause. bdnz and brct are K and X."""
        i, before = code[k], code[previous]
        if i.token == "K" and i.counting:
            return "KX"
        if i.token != "B":
            return i.token
        if before.token == "K" and not before.counting:
            counter = before.writes[0]
            if i.reads and counter in i.reads and set(i.reads) <= {counter, "zero"}:
                return "X"
            if not i.reads and i.flags and before.flags:
                return "X"
            return "?"
        if before.token == "C":
            of_s = s in before.reads and len(set(before.reads)) == 2
            if of_s and not before.writes and not i.reads and i.flags:
                return "B"
            if of_s and before.writes and set(i.reads) == {before.writes[0], "zero"}:
                return "B"
            return "?"
        if s in i.reads and len(set(i.reads)) == 2:
            return "B"
        return "?"

    pattern = r"C? B N{0,2} | K X C? B (J | N{0,2})"
    grammar = re.compile(pattern.replace(" ", ""))
    decisions = set()  # the branches read as B
    # pass: every path from a step to the next, as its tokens.
    for first in steps:
        pending = [(first, "")]
        while pending:
            k, read = pending.pop()
            nexts = successors[k]
            for n in nexts:
                i = code[n]
                here = token(n, k)
                route = f"from the step at {code[first].address:x} to {i.address:x}"
                if n not in turn:
                    by_x = code[k].token == "B" and read.endswith("X") and n == at_target(code, k)
                    if not (by_x or code[k].counting):
                        failures.append(("pass", f"{route}, out of the turn but by X"))
                    continue
                if read.endswith("B") and n == at_target(code, k) and here != "S":
                    failures.append(("pass", f"{code[k]} lands on {i}, not on a step"))
                    continue
                if here == "S":
                    if not grammar.fullmatch(read):
                        failures.append(("pass", f"'{read}' {route}"))
                    elif code[k].token == "J" and code[n].address > code[k].address:
                        failures.append(("pass", f"{code[k]} jumps forward"))
                    continue
                if here == "?" or len(read) > 8:
                    failures.append(("pass", f"'{read}{here}' {route}: not in the grammar"))
                    continue
                if here == "B":
                    decisions.add(n)
                pending.append((n, read + here))
    failures = list(dict.fromkeys(failures))
    if failures:
        return failures, 0

    def step_after(k):
        """The step that a way on from a branch reaches, through nops and
        jumps."""
        for _ in range(4):
            if k is None or k not in turn:
                return None
            if code[k].token == "S":
                return code[k]
            if code[k].token not in ("N", "J"):
                return None
            k = successors[k][0]
        return None

    for k in sorted(decisions):
        reached = [step_after(n) for n in successors[k]]
        if sorted(sign_of(i) if i else "none" for i in reached) != ["add", "subtract"]:
            failures.append(("pass", f"the ways on from {code[k]} reach "
                             + " and ".join(str(i) if i else "no step" for i in reached)
                             + ", not an adding step and a subtracting one"))
    if failures:
        return failures, 0
    # turn: from each counter step, every path to the next holds PASSES steps.
    counted = [k for k in turn if code[k].token == "K"]
    if not counted:
        return [("turn", "no counter step in the turn")], 0
    memo = {}

    def counts(k, trail):
        """The numbers of steps on the paths from k to the next counter step."""
        if k in memo:
            return memo[k]
        if k in trail:
            failures.append(("turn", f"a cycle without a counter step at {code[k].address:x}"))
            return {0}
        result = set()
        for n in successors[k]:
            if n not in turn:
                continue
            if code[n].token == "K":
                result.add(0)
            else:
                result |= {c + (code[n].token == "S") for c in counts(n, trail | {k})}
        memo[k] = result
        return result

    for k in counted:
        found_counts = counts(k, frozenset())
        if found_counts != {PASSES}:
            failures.append(("turn", f"from the counter step {code[k]}: {sorted(found_counts)} "
                             f"steps to the next, not {PASSES}"))
    failures = list(dict.fromkeys(failures))
    if failures:
        return failures, 0
    # entry: every way in lands on a step.
    ways_in = {n for k, nexts in enumerate(successors) if k not in turn for n in nexts if n in turn}
    if 0 in turn:
        ways_in.add(0)
    for n in sorted(ways_in):
        if code[n].token != "S":
            failures.append(("entry", f"the turn is entered at {code[n]}, not at a step"))
    if failures:
        return failures, 0
    # out: from each way out, every path reaches a return.
    pending = sorted({n for k in turn for n in successors[k] if n not in turn})
    seen = set()
    while pending:
        k = pending.pop()
        if k in seen:
            continue
        seen.add(k)
        if code[k].kind == "return" and not code[k].conditional:
            continue
        if not successors[k] or code[k].kind == "call" and k + 1 >= len(code):
            failures.append(("out", f"the path out of the turn ends at {code[k]}, no return"))
        pending.extend(n for n in successors[k] if n is not None)
    return failures, len(steps)


def sign_of(i):
    """Whether a step adds or subtracts."""
    return "subtract" if re.match(r"(d?sub|s[g]?r)", i.mnemonic) else "add"


def at_target(code, k):
    """The index of the destination of branch k."""
    return next((n for n, i in enumerate(code) if i.address == code[k].target), None)


def disassemble(objdump, program):
    """objdump's text. It shows a run of zero bytes as "...": where zeros are
    the machine's nop (MIPS), it is asked to show them. Where the reader
    needs the bytes (x86), they are shown too."""
    def run(*more, raw=False):
        shown = [] if raw else ["--no-show-raw-insn"]
        return subprocess.run([objdump, "-d", "-w", *shown, *more, program],
                              check=True, capture_output=True, text=True).stdout
    text = run()
    arch = architecture(text)
    if getattr(arch, "zeros_are_nops", False):
        return run("-z")
    return run(raw=True) if getattr(arch, "raw", False) else text


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: mulmod_loop_shape.py OBJDUMP PROGRAM")
    objdump, program = sys.argv[1:]
    disassembly = disassemble(objdump, program)
    arch = architecture(disassembly)
    failures, steps = check(arch, functions(disassembly, arch))
    for clause, failure in failures:
        print(f"FAIL [{program}] {clause}: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"ok [{program}: {arch.name}, one turn of {steps} steps, {PASSES} passes from one "
          "counter step to the next, each pass in the grammar]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
