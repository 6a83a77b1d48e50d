#!/usr/bin/env python3
"""Breaks each of the loader's rules of tests/no_files.py in a real log.

  no_files_loader_probe.py ROW PROGRAM

Runs PROGRAM under strace as the no-files case does, makes the row's change
to the log, and has no_files.py judge it. A row passes where no_files.py
finds a fault by the row's rule and, except in the row "hand-over", by no
other rule. The row "none" changes nothing, and passes where no_files.py
finds no fault. Prints "ok [ROW]" or "FAIL [ROW]: ..." with the faults found.

Each row gives its name, the change (a line put in after the execve, or an
edit of the log), and the rule that it breaks. The static rows need a static
PROGRAM, and the others a dynamic one.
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


ROWS = {
    "none": (lambda log: log, None),
    "second-execve": (lambda log: log[:1] + log, "exec"),
    "before-execve": (lambda log: ["brk(NULL) = 0x1000"] + log, "start"),
    "other-file": (insert('openat(AT_FDCWD, "/etc/passwd", O_RDONLY|O_CLOEXEC) = -1 ENOENT'), "path"),
    "second-open": (before(r"\bmunmap\(", 'openat(AT_FDCWD, "/etc/ld.so.cache", O_RDONLY|O_CLOEXEC) = -1 EMFILE'),
                    "loader-once"),
    "open-for-writing": (edit(r'openat\(.*/libc\.so', "O_RDONLY", "O_RDWR"), "loader-read-only"),
    "read-of-0-early": (insert('read(0, "", 1) = 0'), "read-last"),
    "map-of-0": (insert("mmap(NULL, 4096, PROT_READ, MAP_PRIVATE, 0, 0) = 0x7f0000000000"), "file-map"),
    "examine-by-name": (after(r'openat\(.*"/etc/ld.so.cache"', 'newfstatat(3, "passwd", 0x7ffc0000, 0) = -1 ENOENT'),
                        "path"),
    "other-access": (insert('access("/etc/passwd", R_OK) = -1 ENOENT'), "path"),
    "stack-limit-set": (insert("prlimit64(0, RLIMIT_STACK, {rlim_cur=1024, rlim_max=1024}, NULL) = 0"),
                        "identity-limits"),
    "other-limit": (insert("prlimit64(0, RLIMIT_NOFILE, NULL, {rlim_cur=1024, rlim_max=1024}) = 0"),
                    None),
    "origin-dynamic": (insert('readlink("/proc/self/exe", "/x", 4096) = 2'), "path"),
    "random-dynamic": (insert('getrandom("\\x01", 8, GRND_NONBLOCK) = 8'), None),
    "exit-again": (after(r"\bexit_group\(", "exit_group(0) = ?"), "exit-last"),
    "write-after-exit": (after(r"\bexit_group\(", 'write(1, "x", 1) = 1'), "exit-last"),
    "memory-after-exit": (after(r"\bexit_group\(", "brk(NULL) = 0x1000"), "exit-last"),
    "unclassed-early": (insert("getpid() = 1"), "unclassed"),
    "not-a-call": (insert("no call at all"), "unclassed"),
    "other-start": (edit(r"^(?:\d+\s+)?execve\(", 'execve("', 'execve("/other'), "start"),
    "shared-futex": (insert("futex(0x7f0000000000, FUTEX_WAKE, 1) = 0"), "unclassed"),
    "lock-pi": (insert("futex(0x7f0000000000, FUTEX_LOCK_PI_PRIVATE, 0, NULL) = 0"), "unclassed"),
    "other-process-limit": (insert("prlimit64(1, RLIMIT_NOFILE, NULL, {rlim_cur=1024, rlim_max=1024}) = 0"),
                            "process"),
    "page-poisoned": (insert("madvise(0x10000, 4096, MADV_HWPOISON) = 0"), "unclassed"),
    "cpuid-off": (insert("arch_prctl(ARCH_SET_CPUID, 0) = 0"), "unclassed"),
    "mask-kept": (before(r"\bread\(0,", "rt_sigprocmask(SIG_BLOCK, [INT TERM], [], 8) = 0"), "mask-restored"),
    "mask-given-back": (before(r"\bread\(0,", "rt_sigprocmask(SIG_BLOCK, ~[], [], 8) = 0\n"
                                                 "rt_sigprocmask(SIG_SETMASK, [], NULL, 8) = 0"), None),
    "resized": (before(r"\bread\(0,", 'read(0, 0x7ffc0000, 1) = ? ERESTARTSYS (To be restarted if SA_RESTART is set)\n'
                                         "--- SIGWINCH {si_signo=SIGWINCH, si_code=SI_KERNEL} ---"), None),
    "no-read": (drop(r"\bread\(0,"), "read-missing"),
    "no-exit": (drop(r"\bexit_group\("), "exit-missing"),
    "loader-itself": (insert('openat(AT_FDCWD, "/lib64/ld-linux-x86-64.so.2", O_RDONLY|O_CLOEXEC) = 3'), "path"),
    "socket-early": (insert("socket(AF_INET, SOCK_STREAM, 0) = 3"), "network"),
    "no-unmap": (drop(r"\bmunmap\("), "hand-over"),
    "other-unmap": (edit(r"\bmunmap\(", ", ", ", 1"), "hand-over"),
    "static-origin-other": (edit(r"\breadlink(at)?\(", "/proc/self/exe", "/proc/self/cwd"), "path"),
    "static-random-blocking": (edit(r"\bgetrandom\(", "GRND_NONBLOCK", "0"), None),
    "static-no-mark": (edit(r"\bmprotect\(.*PROT_READ\)", "PROT_READ", "PROT_READ|PROT_WRITE"), "hand-over"),
}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ROWS:
        sys.exit(__doc__)
    row, program = sys.argv[1:]
    change, rule = ROWS[row]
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
