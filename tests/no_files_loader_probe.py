#!/usr/bin/env python3
"""Breaks each of the loader's rules of tests/no_files.py in a real log.

  no_files_loader_probe.py ROW RULE PROGRAM

Runs PROGRAM under strace as the no-files case does, makes the row's change
to the log (a line put in after the execve, or an edit of the log), and has
no_files.py judge it. A row passes where no_files.py finds a fault by the
row's RULE and, unless RULE is "hand-over", by no other rule. A row of
RULE "none" passes where no_files.py finds no fault; the row "none" changes
nothing. Prints "ok [ROW]" or "FAIL [ROW]: ..." with the faults found.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import no_files  # noqa: E402


def insert(line):
    return lambda log: log[:1] + [line] + log[1:]


def before(pattern, line):
    def change(log):
        at = next(i for i, old in enumerate(log) if re.search(pattern, old))
        return log[:at] + [line] + log[at:]

    return change


def after(pattern, line):
    def change(log):
        at = next(i for i, old in enumerate(log) if re.search(pattern, old))
        return log[: at + 1] + [line] + log[at + 1 :]

    return change


def drop(pattern):
    return lambda log: [line for line in log if not re.search(pattern, line)]


def edit(pattern, old, new):
    def change(log):
        return [line.replace(old, new) if re.search(pattern, line) else line for line in log]

    return change


# The rows, read by tests/CMakeLists.txt (their form is in
# tests/probe_table.cmake): each gives its name; the rule that the changed
# log breaks, or "none" where no_files.py must find no fault; the program
# that it runs, fibmod as built (dynamic), a copy linked statically (static)
# or both; and what the change is. CHANGES gives each row's change.
#   PROBE none                   | none             | both    | nothing changed
#   PROBE second-execve          | exec             | dynamic | a second execve
#   PROBE before-execve          | start            | dynamic | a call before the execve
#   PROBE other-file             | path             | dynamic | another file opened
#   PROBE second-open            | loader-once      | dynamic | the loader's cache opened again
#   PROBE open-for-writing       | loader-read-only | dynamic | a library opened for writing
#   PROBE read-of-0-early        | read-last        | dynamic | standard input read before the hand-over
#   PROBE map-of-0               | file-map         | dynamic | standard input mapped
#   PROBE examine-by-name        | path             | dynamic | a file examined by its name
#   PROBE other-access           | path             | dynamic | another file's access asked
#   PROBE stack-limit-set        | identity-limits  | dynamic | the stack limit set
#   PROBE other-limit            | none             | dynamic | another limit read
#   PROBE origin-dynamic         | path             | dynamic | the program's own path read
#   PROBE random-dynamic         | none             | dynamic | random bytes drawn
#   PROBE exit-again             | exit-last        | dynamic | a second exit
#   PROBE write-after-exit       | exit-last        | dynamic | a write after the exit
#   PROBE memory-after-exit      | exit-last        | dynamic | memory asked for after the exit
#   PROBE unclassed-early        | unclassed        | dynamic | a call of no class
#   PROBE not-a-call             | unclassed        | dynamic | a line that is no call
#   PROBE other-start            | start            | dynamic | another program started
#   PROBE shared-futex           | unclassed        | dynamic | a futex shared between processes
#   PROBE lock-pi                | unclassed        | dynamic | a futex locked with priority inheritance
#   PROBE other-process-limit    | process          | dynamic | another process's limit read
#   PROBE page-poisoned          | unclassed        | dynamic | a page poisoned
#   PROBE cpuid-off              | unclassed        | dynamic | cpuid turned off
#   PROBE mask-kept              | mask-restored    | dynamic | signals blocked, never unblocked
#   PROBE mask-given-back        | none             | dynamic | signals blocked, then unblocked
#   PROBE resized                | none             | dynamic | the read cut by a resized terminal
#   PROBE no-read                | read-missing     | dynamic | no closing read
#   PROBE no-exit                | exit-missing     | dynamic | no exit
#   PROBE loader-itself          | path             | dynamic | the loader opened by name
#   PROBE socket-early           | network          | dynamic | a socket made early
#   PROBE no-unmap               | hand-over        | dynamic | the loader's unmap left out
#   PROBE other-unmap            | hand-over        | dynamic | the loader's unmap of another length
#   PROBE static-origin-other    | path             | static  | another link of /proc/self read
#   PROBE static-random-blocking | none             | static  | random bytes drawn, blocking
#   PROBE static-no-mark         | hand-over        | static  | the read-only mark left writable
CHANGES = {
    "none": lambda log: log,
    "second-execve": lambda log: log[:1] + log,
    "before-execve": lambda log: ["brk(NULL) = 0x1000"] + log,
    "other-file": insert('openat(AT_FDCWD, "/etc/passwd", O_RDONLY|O_CLOEXEC) = -1 ENOENT'),
    "second-open": before(r"\bmunmap\(", 'openat(AT_FDCWD, "/etc/ld.so.cache", O_RDONLY|O_CLOEXEC) = -1 EMFILE'),
    "open-for-writing": edit(r'openat\(.*/libc\.so', "O_RDONLY", "O_RDWR"),
    "read-of-0-early": insert('read(0, "", 1) = 0'),
    "map-of-0": insert("mmap(NULL, 4096, PROT_READ, MAP_PRIVATE, 0, 0) = 0x7f0000000000"),
    "examine-by-name": after(r'openat\(.*"/etc/ld.so.cache"', 'newfstatat(3, "passwd", 0x7ffc0000, 0) = -1 ENOENT'),
    "other-access": insert('access("/etc/passwd", R_OK) = -1 ENOENT'),
    "stack-limit-set": insert("prlimit64(0, RLIMIT_STACK, {rlim_cur=1024, rlim_max=1024}, NULL) = 0"),
    "other-limit": insert("prlimit64(0, RLIMIT_NOFILE, NULL, {rlim_cur=1024, rlim_max=1024}) = 0"),
    "origin-dynamic": insert('readlink("/proc/self/exe", "/x", 4096) = 2'),
    "random-dynamic": insert('getrandom("\\x01", 8, GRND_NONBLOCK) = 8'),
    "exit-again": after(r"\bexit_group\(", "exit_group(0) = ?"),
    "write-after-exit": after(r"\bexit_group\(", 'write(1, "x", 1) = 1'),
    "memory-after-exit": after(r"\bexit_group\(", "brk(NULL) = 0x1000"),
    "unclassed-early": insert("getpid() = 1"),
    "not-a-call": insert("no call at all"),
    "other-start": edit(r"^(?:\d+\s+)?execve\(", 'execve("', 'execve("/other'),
    "shared-futex": insert("futex(0x7f0000000000, FUTEX_WAKE, 1) = 0"),
    "lock-pi": insert("futex(0x7f0000000000, FUTEX_LOCK_PI_PRIVATE, 0, NULL) = 0"),
    "other-process-limit": insert("prlimit64(1, RLIMIT_NOFILE, NULL, {rlim_cur=1024, rlim_max=1024}) = 0"),
    "page-poisoned": insert("madvise(0x10000, 4096, MADV_HWPOISON) = 0"),
    "cpuid-off": insert("arch_prctl(ARCH_SET_CPUID, 0) = 0"),
    "mask-kept": before(r"\bread\(0,", "rt_sigprocmask(SIG_BLOCK, [INT TERM], [], 8) = 0"),
    "mask-given-back": before(r"\bread\(0,", "rt_sigprocmask(SIG_BLOCK, ~[], [], 8) = 0\n"
                                                 "rt_sigprocmask(SIG_SETMASK, [], NULL, 8) = 0"),
    "resized": before(r"\bread\(0,", 'read(0, 0x7ffc0000, 1) = ? ERESTARTSYS (To be restarted if SA_RESTART is set)\n'
                                         "--- SIGWINCH {si_signo=SIGWINCH, si_code=SI_KERNEL} ---"),
    "no-read": drop(r"\bread\(0,"),
    "no-exit": drop(r"\bexit_group\("),
    "loader-itself": insert('openat(AT_FDCWD, "/lib64/ld-linux-x86-64.so.2", O_RDONLY|O_CLOEXEC) = 3'),
    "socket-early": insert("socket(AF_INET, SOCK_STREAM, 0) = 3"),
    "no-unmap": drop(r"\bmunmap\("),
    "other-unmap": edit(r"\bmunmap\(", ", ", ", 1"),
    "static-origin-other": edit(r"\breadlink(at)?\(", "/proc/self/exe", "/proc/self/cwd"),
    "static-random-blocking": edit(r"\bgetrandom\(", "GRND_NONBLOCK", "0"),
    "static-no-mark": edit(r"\bmprotect\(.*PROT_READ\)", "PROT_READ", "PROT_READ|PROT_WRITE"),
}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    row, rule, program = sys.argv[1:]
    if row not in CHANGES:
        print(f"FAIL [{row}]: the table has a row that CHANGES does not change")
        return 1
    change, rule = CHANGES[row], None if rule == "none" else rule
    with tempfile.TemporaryDirectory() as work:
        log_path = os.path.join(work, "log")
        with open(os.devnull) as null_in, open(os.devnull, "w") as null_out:
            subprocess.run(["strace", "-f", "-qq", "-o", log_path, "--", program], stdin=null_in,
                           stdout=null_out, check=True)
        with open(log_path) as f:
            log = f.read().splitlines()
    before = no_files.faults("\n".join(log), program, *no_files.libraries_of(program))
    if before:
        print(f"FAIL [{row}]: the log fails before the change:", *before, sep="\n  ")
        return 1
    log = change(log)
    found = no_files.faults("\n".join(log), program, *no_files.libraries_of(program))
    rules = {re.match(r"fault ([a-z0-9-]+):", f).group(1) for f in found}
    if rule is None:
        good = not found
    elif rule == "hand-over":
        good = rule in rules
    else:
        good = rules == {rule}
    if not good:
        print(f"FAIL [{row}]: expected {rule or 'no fault'}, found:", *(found or ["no fault"]), sep="\n  ")
        return 1
    print(f"ok [{row}]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
