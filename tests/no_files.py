#!/usr/bin/env python3
"""Reads an strace log of one run of a program and fails every call that the
program has no need of.

  no_files.py LOG PROGRAM

LOG is `strace -f -qq` of the run, with every call traced. The loader's
files are its cache and the libraries that ldd resolves for PROGRAM; a
program that ldd calls static has none.

The run has two parts, split at the loader's last call. The dynamic loader
maps its cache (/etc/ld.so.cache) at the start and unmaps it as the last
thing it does before the program's own code runs, constructors included. A
static program has no loader: there the C library's start-up ends by making
the relocated data read-only (an mprotect to PROT_READ), before the program's
constructors and main.

Each call of a part must match a rule of that part's table (Loader.rules and
Program.rules below). A call whose name a rule knows, but whose arguments the
rule does not allow, fails with that rule's name (or that of the clause it
breaks). Any other call fails as "other-call". In the program's part, the
closing read and a failed write each end what may come (Program.ahead). What
the run as a whole must hold is read at its end (Program.unmet). Each fault
is printed as "fault RULE: LINE".
"""
import re
import subprocess
import sys

LOADER_FILES = ("/etc/ld.so.cache",)
STANDARD = (0, 1, 2)


def by_descriptor(arguments):
    """Whether an fstat-like call names its file by descriptor alone."""
    return not re.search(r'"[^"]', arguments.split(",", 2)[1] if "," in arguments else "")


def anonymous(arguments):
    """Whether an mmap maps no file."""
    parts = [p.strip() for p in arguments.split(",")]
    return len(parts) >= 5 and parts[4] == "-1" and "MAP_ANONYMOUS" in parts[3].split("|")


EXAMINES = ("fstat", "fstat64", "newfstatat", "fstatat64", "statx")
MAPS = ("mmap", "mmap2")

def mapping(arguments):
    """(protection, flags) of an mmap's arguments."""
    parts = [p.strip() for p in arguments.split(",")]
    return set(parts[2].split("|")), set(parts[3].split("|"))


class Program:
    """The program's part: what printing and the closing read need, and what
    glibc's stdio does for them on a terminal, a pipe, a file and /dev/null.
    A call that a rule knows fails with the name of the first clause it
    breaks; a call that breaks one is not counted as made."""

    def __init__(self, loader):
        self.loader = loader  # its key drawn and its first break, from the loader's part
        self.write_failed = False  # a write of standard output has failed
        self.read = False  # the closing read is made
        self.mapped = set()  # (address, length) of each mapping made here
        self.key_line = None  # the line of the allocator's draw of its key, here
        self.took_memory = False  # the allocator has taken memory since it drew its key
        self.examined = set()  # the standard descriptors examined
        self.examine_line = None  # the line of the first of them
        self.used = set()  # the standard descriptors read or written
        self.exited = False  # the exit is made
        self.examining = None  # the descriptor examined and not yet read or written

    def rules(self):
        return (
            ("read-of-0", ("read",), self.read_of_0,
             "the closing read takes one byte of standard input (read-one-byte), and only the exit "
             "comes after it (read-last)"),
            ("write-of-1-2", ("write",), self.write_of_1_2,
             "the prints, to standard output; the diagnostic, to standard error, only once a write of "
             "standard output has failed as a stream can fail: the device full, the file too large, "
             "the reader or the terminal gone (write-of-2-after-failure); stdio writes no empty "
             "buffer (write-some)"),
            ("fstat-of-0-2", EXAMINES, self.fstat,
             "stdio examines a stream as it gives it a buffer of its own: before the stream's first "
             "read or write (fstat-before-use), which is the next of any stream (fstat-then-use), once "
             "a stream (fstat-once), and the buffer comes from the allocator, which starts in the run "
             "(fstat-with-buffer)"),
            ("brk", ("brk",), self.brk,
             "the C library's memory: the break read, or moved, never below where the run's break "
             "started (brk-above-start), once the allocator has drawn its key (memory-after-key)"),
            ("anonymous-mmap", MAPS, self.mmap,
             "the C library's memory: private and anonymous, with no other flag, where the kernel "
             "chooses (mmap-private), readable and writable alone (mmap-read-write), once the "
             "allocator has drawn its key (memory-after-key)"),
            ("munmap", ("munmap",), self.munmap, "the C library's memory, given back, only what it mapped here "
             "(munmap-own)"),
            ("allocator-key", ("getrandom",), self.allocator_key,
             "the C library's allocator draws its key as it starts: a word, without blocking, once "
             "a run (allocator-key-once), and it starts to allocate, which takes memory from the "
             "system (key-then-memory)"),
            ("exit", ("exit_group",), self.exit,
             "the end of the run, the whole process's, once and last (exit-last)"),
        )

    def ahead(self, c):
        """The clause that the call breaks by where it stands, or None: after
        the closing read, only the exit (read-last); after a failed write of
        standard output, only the diagnostic and the exit (after-failure);
        after the exit, nothing (exit-last); after stdio examines a stream, that
        stream's use comes before any other's (fstat-then-use)."""
        if self.exited:
            return "exit-last"
        if c.name in ("exit_group", "exit"):  # the exit's own rule says which
            return None
        if c.name in ("read", "write") and c.fd in STANDARD and self.examining not in (None, c.fd):
            return "fstat-then-use"
        if self.read:
            return "read-last"
        if self.write_failed and not (c.name == "write" and c.fd == 2):
            return "after-failure"
        return None

    def unmet(self):
        """(clause, line) for each clause that the run as a whole breaks."""
        found = []
        if self.key_line and not self.took_memory:
            found.append(("key-then-memory", self.key_line))
        if self.examine_line and not (self.key_line or self.loader.keyed):
            found.append(("fstat-with-buffer", self.examine_line))
        return found

    def exit(self, c):
        self.exited = True
        return True

    def allocator_key(self, c):
        if not re.search(r", (4|8), GRND_NONBLOCK$", c.arguments):  # a word of 32 or 64 bits
            return False
        if self.key_line or self.loader.keyed:
            return "allocator-key-once"
        self.key_line = c.line
        return True

    def memory(self):
        """The clause that the allocator's taking of memory breaks, or True."""
        if not (self.key_line or self.loader.keyed):
            return "memory-after-key"
        self.took_memory = True
        return True

    def brk(self, c):
        address = c.arguments.strip()
        if address != "NULL" and (self.loader.first_break is None or int(address, 16) < self.loader.first_break):
            return "brk-above-start"
        return self.memory()

    def read_of_0(self, c):
        if c.fd != 0:
            return False
        if c.arguments.rsplit(",", 1)[-1].strip() != "1":
            return "read-one-byte"
        self.read = True
        self.used.add(0)
        self.examining = None
        return True

    def write_of_1_2(self, c):
        if c.fd not in (1, 2):
            return False
        if c.fd == 2 and not self.write_failed:
            return "write-of-2-after-failure"
        if c.arguments.rsplit(",", 1)[-1].strip() == "0":
            return "write-some"
        self.used.add(c.fd)
        self.examining = None
        self.write_failed = self.write_failed or bool(re.match(r"-1 (ENOSPC|EFBIG|EPIPE|EIO) ", c.result))
        return True

    def fstat(self, c):
        if c.fd not in STANDARD or not by_descriptor(c.arguments):
            return False
        if c.fd in self.used:
            return "fstat-before-use"
        if c.fd in self.examined:
            return "fstat-once"
        self.examined.add(c.fd)
        self.examining = c.fd
        self.examine_line = self.examine_line or c.line
        return True

    def mmap(self, c):
        if not anonymous(c.arguments):
            return False
        protection, flags = mapping(c.arguments)
        if flags != {"MAP_PRIVATE", "MAP_ANONYMOUS"} or c.arguments.split(",")[0].strip() != "NULL":
            return "mmap-private"
        if protection != {"PROT_READ", "PROT_WRITE"}:
            return "mmap-read-write"
        taken = self.memory()
        if taken is not True:
            return taken
        self.mapped.add((c.result.split()[0], c.arguments.split(",")[1].strip()))
        return True

    def munmap(self, c):
        region = tuple(p.strip() for p in c.arguments.split(","))
        if region not in self.mapped:
            return "munmap-own"
        self.mapped.discard(region)
        return True


# glibc's stdio makes no other call on a terminal, a pipe, a file or
# /dev/null here: each program gives standard output its buffer and standard
# input none before either is used, so stdio neither asks whether a stream is
# a terminal (ioctl) nor where it stands (lseek); it reads only when asked to
# and writes only at a flush.


class Loader:
    """The loader's part. The loader opens each of its own files read-only,
    once, and uses it through its descriptor alone; it sets up its memory
    and its thread, and reads the stack's limit. A static program's start-up
    reads where it was started from and seeds its allocator."""

    def __init__(self, program, static, libraries):
        self.program, self.static = program, static
        self.files = set(LOADER_FILES) | set(libraries)
        self.opened, self.fds = set(), set()
        self.cache_fd = None
        self.cache = None  # (address, length) of the cache's mapping
        self.started = False
        self.looked_for_preload = False
        self.keyed = False  # a static program's allocator has drawn its key
        self.first_break = None  # where the run's break started

    def rules(self):
        return (
            ("execve", ("execve",), lambda c: not self.started and c.path == self.program,
             "the program's start, once"),
            ("loader-open", ("openat", "open"), self.open,
             "the loader's own files (loader-file), each once (loader-once), read-only (loader-read-only)"),
            ("loader-read", ("read", "pread64") + EXAMINES + MAPS, self.use,
             "the loader's files, read, examined and mapped through their descriptors"),
            ("close", ("close",), self.close, "the loader's files, closed"),
            ("preload", ("access",), self.preload, "the loader's look for a preload list, once (preload-once)"),
            ("memory", ("brk", "mprotect", "munmap"), self.memory, "the loader's memory"),
            ("thread", ("arch_prctl", "set_thread_area", "set_tid_address", "set_robust_list", "rseq"),
             lambda c: True, "the first thread's own data"),
            ("stack-limit", ("prlimit64", "ugetrlimit", "getrlimit"), self.stack_limit,
             "the C library reads the stack's limit, to size threads' stacks"),
            ("static-origin", ("readlink",), lambda c: self.static and c.path == "/proc/self/exe",
             "a static program's start-up reads where it was started from"),
            ("static-random", ("getrandom",), self.static_random, "a static program's allocator seeds its key"),
        )

    def memory(self, c):
        if c.name == "brk" and self.first_break is None and re.fullmatch(r"0x[0-9a-f]+", c.result.split()[0]):
            self.first_break = int(c.result.split()[0], 16)
        return True

    def static_random(self, c):
        self.keyed = self.keyed or (self.static and "GRND_NONBLOCK" in c.arguments)
        return self.static and "GRND_NONBLOCK" in c.arguments

    def preload(self, c):
        if c.path != "/etc/ld.so.preload":
            return False
        if self.looked_for_preload:
            return "preload-once"
        self.looked_for_preload = True
        return True

    def open(self, c):
        """True, or the name of the clause that the open breaks."""
        flags = c.arguments.split(",")[2 if c.name == "openat" else 1].strip().split("|")
        if c.path not in self.files:
            return "loader-file"
        again = c.path in self.opened
        self.opened.add(c.path)
        if re.fullmatch(r"\d+", c.result.split()[0]):
            self.fds.add(int(c.result.split()[0]))
            if c.path in LOADER_FILES and not again:
                self.cache_fd = int(c.result.split()[0])
        if again:
            return "loader-once"
        if "O_RDONLY" not in flags or not set(flags) <= {"O_RDONLY", "O_CLOEXEC", "O_LARGEFILE"}:
            return "loader-read-only"
        return True

    def use(self, c):
        if c.name in MAPS:
            if anonymous(c.arguments):
                return True
            fd = int(c.arguments.split(",")[4])
            if fd == self.cache_fd and self.cache is None:
                self.cache = (c.result.split()[0], c.arguments.split(",")[1].strip())
            return fd in self.fds
        if c.name in EXAMINES and not by_descriptor(c.arguments):
            return False
        return c.fd in self.fds

    def close(self, c):
        self.fds.discard(c.fd)
        if c.fd == self.cache_fd:
            self.cache_fd = None
        return True

    @staticmethod
    def stack_limit(c):
        return "RLIMIT_STACK" in c.arguments and (c.name != "prlimit64" or ", NULL," in c.arguments)

    def hands_over(self, c):
        """Whether the call is the loader's last."""
        if self.static:
            return c.name == "mprotect" and c.arguments.endswith("PROT_READ")
        if self.cache is None or c.name != "munmap":
            return False
        address, length = (p.strip() for p in c.arguments.split(","))
        return (address, length) == self.cache


class Call:
    def __init__(self, line):
        self.line = line
        match = re.match(r"^(?:\d+\s+)?([a-z0-9_]+)\((.*)\)\s+=\s+(.*)$", line)
        self.name, self.arguments, self.result = match.groups() if match else (None, line, "")
        first = self.arguments.split(",")[0].strip()
        self.fd = int(first) if re.fullmatch(r"-?\d+", first) else None
        path = re.match(r'^(?:AT_FDCWD,\s*)?"([^"]*)"', self.arguments)
        self.path = path.group(1) if path else None


def matches(call, rules):
    """None where a rule allows the call; otherwise the name of the fault,
    which is the rule's name or that of the clause that its test names."""
    known = None
    for rule, names, allowed, _ in rules:
        if call.name in names:
            verdict = allowed(call)
            if verdict is True:
                return None
            known = known or (verdict or rule)
    return known or "other-call"


def faults(log, program, static, libraries):
    loader = Loader(program, static, libraries)
    part = Program(loader)
    loader_rules, program_rules = loader.rules(), part.rules()
    found, handed_over = [], False
    for line in log.splitlines():
        if re.match(r"^(?:\d+\s+)?\+\+\+ exited", line):
            continue
        call = Call(line)
        if call.name is None:
            found.append(f"fault other-call: a line strace shows as no call: {line}")
            continue
        if not loader.started and call.name != "execve":
            fault = "execve"
        else:
            fault = (part.ahead(call) or matches(call, program_rules)) if handed_over else matches(call, loader_rules)
        if fault:
            found.append(f"fault {fault}: {line}")
        if call.name == "execve":
            loader.started = True
        elif not handed_over and loader.hands_over(call):
            handed_over = True
    if not handed_over:
        found.append("fault hand-over: the log shows no hand-over from the loader to the program")
    found += [f"fault {clause}: {line}" for clause, line in part.unmet()]
    return found


def libraries_of(program):
    """(static, the libraries that ldd resolves for the program)."""
    ldd = subprocess.run(["ldd", program], capture_output=True, text=True)
    text = ldd.stdout + ldd.stderr
    if ldd.returncode != 0:
        if "not a dynamic executable" in text or "statically linked" in text:
            return True, []
        sys.exit(f"ldd failed: {text.strip()}")
    libraries = re.findall(r"^\s*(?:\S+ => )?(/\S+) \(0x", text, re.M)
    if not libraries:
        sys.exit(f"ldd names no library of a dynamic program: {text.strip()}")
    return False, libraries


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    log_path, program = sys.argv[1:]
    static, libraries = libraries_of(program)
    with open(log_path) as f:
        found = faults(f.read(), program, static, libraries)
    for fault in found[:10]:
        print(fault, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
