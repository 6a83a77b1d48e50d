#!/usr/bin/env python3
"""Reads an strace log of one run of a program and fails where the program
used a file, the network or another process, beyond what the dynamic loader
does to start it.

  no_files.py LOG PROGRAM [--static] [LIBRARY ...]

LOG is `strace -f -qq -e trace=%file,%desc,%network,%process,%ipc` of the
run; LIBRARY the libraries that ldd resolves for PROGRAM (none with
--static). The rule: every call in the log is one of

- the start: execve of PROGRAM, once, first; exit_group, exit;
- the loader's own, before the program's first write: each of its files
  (/etc/ld.so.cache and each LIBRARY) opened read-only once, then read,
  mapped, examined and closed through that descriptor alone; a look at
  /etc/ld.so.preload by access; for a static program, readlink of
  /proc/self/exe;
- on the standard streams (descriptors 0, 1 and 2): reads of 0, writes to 1
  and 2, and their examination (fstat, ioctl, fcntl, lseek);
- a mapping of no file (mmap of descriptor -1), and close.

Anything else fails: another file, a second open, any create, remove or
rename, any socket, any new process.
"""
import re
import sys

LOADER_FILES = ("/etc/ld.so.cache",)
STANDARD = {0, 1, 2}
READ_ONLY = {"O_RDONLY", "O_CLOEXEC", "O_LARGEFILE"}  # the flags of an open for reading
MAPS = ("mmap", "mmap2")
EXAMINES = ("fstat", "fstat64", "newfstatat", "fstatat64", "statx")  # by descriptor
READS = ("read", "pread64", "readv")


def calls(log):
    """(call, arguments, result) of each line of the log."""
    for line in log.splitlines():
        match = re.match(r"^(?:\d+\s+)?([a-z0-9_]+)\((.*)\)\s+=\s+(.*)$", line)
        if match:
            yield line, match.group(1), match.group(2), match.group(3)
        elif not re.match(r"^(?:\d+\s+)?\+\+\+ exited", line):
            yield line, None, line, ""


def faults(log, program, static, libraries):
    allowed = set(LOADER_FILES) | set(libraries)
    opened, loader_fds, found = set(), set(), []
    started = written = False
    for line, call, arguments, result in calls(log):
        first = arguments.split(",")[0].strip()
        fd = int(first) if re.fullmatch(r"-?\d+", first) else None
        path = re.match(r'^(?:AT_FDCWD,\s*)?"([^"]*)"', arguments)
        path = path.group(1) if path else None

        def fault(why):
            found.append(f"{why}: {line}")

        if call is None:
            fault("a line strace shows as no call")
        elif call == "execve":
            if started or path != program:
                fault("a program started")
            started = True
        elif not started:
            fault("a call before the program started")
        elif call in ("exit_group", "exit"):
            pass
        elif call in ("openat", "open"):
            flags = arguments.split(",")[2 if call == "openat" else 1].strip()
            if path not in allowed:
                fault("a file opened that is not the loader's")
            elif written:
                fault("a loader's file opened after the program's first write")
            elif path in opened:
                fault("a loader's file opened a second time")
            elif "O_RDONLY" not in flags.split("|") or not set(flags.split("|")) <= READ_ONLY:
                fault("a loader's file opened other than read-only")
            else:
                opened.add(path)
                if re.fullmatch(r"\d+", result.split()[0]):
                    loader_fds.add(int(result.split()[0]))
        elif call == "access":
            if path != "/etc/ld.so.preload" or written:
                fault("a file looked at that is not the loader's")
        elif call == "readlink":
            if not (static and path == "/proc/self/exe") or written:
                fault("a link read")
        elif call in READS + MAPS + EXAMINES:
            if call in MAPS:
                fd = int(arguments.split(",")[4])
                if fd == -1:
                    continue
            if call in EXAMINES and call not in ("fstat", "fstat64") and not re.match(r'^-?\d+,\s*"",', arguments):
                fault("a file examined by its name")
            elif fd in loader_fds and not written:
                pass
            elif fd in STANDARD and (call not in READS or fd == 0):
                pass
            else:
                fault("a read of a file that is neither the loader's nor standard input")
        elif call in ("write", "writev", "pwrite64", "pwritev"):
            if fd in (1, 2):
                written = True
            else:
                fault("a write elsewhere than to standard output and standard error")
        elif call in ("ioctl", "fcntl", "fcntl64", "lseek", "_llseek") and fd in STANDARD:
            pass
        elif call == "close":
            loader_fds.discard(fd)
        else:
            fault("a call on a file, the network or a process that the program has no need of")
    if not started:
        found.append("strace did not see the program start")
    return found


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    log_path, program, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    static = rest[:1] == ["--static"]
    libraries = rest[1:] if static else rest
    with open(log_path) as f:
        found = faults(f.read(), program, static, libraries)
    for fault in found[:5]:
        print(fault, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
