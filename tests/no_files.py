#!/usr/bin/env python3
"""Reads an strace log of one run of a program and fails every call that
reads or writes a file, or does anything else that the programs promise not
to do.

  no_files.py LOG PROGRAM

LOG is `strace -f -qq` of the run, with every call traced.

Every system call falls in one class of CLASSES below, tried in order: the
first class that takes a call is its class. A class is allowed or forbidden,
and its line says why. A call of a forbidden class fails with the class's
name, and so does a call that no class takes ("unclassed"). An allowed class
may still fail a call by one of its clauses (a read of standard input takes
one byte, say); the fault then names the clause.

The run has two parts, split at the loader's last call. Only in the first
may the loader open and read its own files: its cache (/etc/ld.so.cache)
and the libraries that ldd resolves for PROGRAM. The dynamic loader unmaps
its cache as the last thing it does before the program's own code runs,
constructors included. A static program has no loader: there the C
library's start-up ends by making the relocated data read-only (an mprotect
to PROT_READ), and it may read where it was started from.

Rules of order hold the promise of the closing read and of a failed write
(order): nothing comes after the exit; after the closing read only the exit;
after a failed write of standard output only the diagnostic and the exit,
the C library's memory and randomness aside (the diagnostic may start its
allocator); signals that the C library blocked are unblocked again by the
closing read and the exit. The run must end by the exit, and make the
closing read unless a write failed.

Each fault is printed as "fault NAME: LINE".
"""
import re
import subprocess
import sys

LOADER_FILES = ("/etc/ld.so.cache",)
PRELOAD_LIST = "/etc/ld.so.preload"
STANDARD = (0, 1, 2)
EXAMINES = ("fstat", "fstat64", "newfstatat", "fstatat64", "statx")
MAPS = ("mmap", "mmap2")

# Calls that name a path (beside those of EXAMINES with a path, and the
# loader's opens of its own files).
PATH_CALLS = set("""
    open openat openat2 creat access faccessat faccessat2 stat lstat stat64 lstat64 oldstat oldlstat
    readlink readlinkat unlink unlinkat rename renameat renameat2 mkdir mkdirat rmdir chdir chroot
    chmod fchmodat fchmodat2 chown chown32 lchown lchown32 fchownat truncate truncate64 link linkat
    symlink symlinkat mknod mknodat utime utimes utimensat futimesat statfs statfs64 getxattr lgetxattr
    setxattr lsetxattr listxattr llistxattr removexattr lremovexattr inotify_add_watch name_to_handle_at
    open_by_handle_at uselib getcwd
""".split())

# Calls that make, receive or duplicate a descriptor.
DESCRIPTOR_CALLS = set("""
    dup dup2 dup3 pipe pipe2 eventfd eventfd2 memfd_create memfd_secret epoll_create epoll_create1
    inotify_init inotify_init1 fanotify_init signalfd signalfd4 timerfd_create userfaultfd pidfd_open
    pidfd_getfd perf_event_open io_uring_setup open_tree fsopen fspick close_range
""".split())

# Calls that act on one descriptor, their first argument.
ON_DESCRIPTOR = set("""
    read write pread64 pwrite64 readv writev preadv pwritev preadv2 pwritev2 close fstat fstat64 ioctl
    fcntl fcntl64 lseek _llseek llseek fsync fdatasync ftruncate ftruncate64 fchmod fchown fchown32 flock
    fadvise64 fadvise64_64 getdents getdents64 sendfile sendfile64 splice tee fchdir fstatfs fstatfs64
    fgetxattr fsetxattr flistxattr fremovexattr sync_file_range readahead fallocate copy_file_range
    epoll_ctl epoll_wait epoll_pwait inotify_rm_watch vmsplice syncfs
""".split())

NETWORK_CALLS = set("""
    socket socketpair connect bind listen accept accept4 sendto recvfrom sendmsg recvmsg sendmmsg recvmmsg
    shutdown getsockopt setsockopt getsockname getpeername socketcall
""".split())

PROCESS_CALLS = set("""
    kill tkill tgkill rt_sigqueueinfo rt_tgsigqueueinfo pidfd_send_signal ptrace process_vm_readv
    process_vm_writev process_madvise kcmp wait4 waitid waitpid clone clone3 fork vfork
""".split())

SIGNAL_HANDLING_CALLS = set("rt_sigaction sigaction signal sigaltstack rt_sigreturn sigreturn".split())

IDENTITY_CALLS = set("""
    setuid setuid32 setgid setgid32 setreuid setreuid32 setregid setregid32 setresuid setresuid32
    setresgid setresgid32 setfsuid setfsuid32 setfsgid setfsgid32 setgroups setgroups32 capset setsid
    setpgid umask prctl personality setpriority nice sched_setaffinity sched_setscheduler sched_setparam
    sched_setattr ioprio_set setrlimit unshare setns seccomp landlock_create_ruleset landlock_add_rule
    landlock_restrict_self set_mempolicy mbind migrate_pages move_pages
""".split())

SYSTEM_CALLS = set("""
    mount umount umount2 pivot_root reboot sethostname setdomainname settimeofday clock_settime
    clock_settime64 clock_adjtime clock_adjtime64 adjtimex stime swapon swapoff syslog _sysctl acct
    quotactl quotactl_fd kexec_load kexec_file_load init_module finit_module delete_module keyctl add_key
    request_key bpf iopl ioperm vhangup nfsservctl sync fsmount move_mount fsconfig mount_setattr
""".split())

MEMORY_CALLS = set("brk munmap mprotect mremap".split())
# The advice that a C library gives of its own memory; the rest (MADV_HWPOISON,
# MADV_SOFT_OFFLINE) takes pages out of the system's use, and is in no class.
ADVICE = set("""
    MADV_NORMAL MADV_RANDOM MADV_SEQUENTIAL MADV_WILLNEED MADV_DONTNEED MADV_FREE MADV_REMOVE MADV_DONTFORK
    MADV_DOFORK MADV_MERGEABLE MADV_UNMERGEABLE MADV_HUGEPAGE MADV_NOHUGEPAGE MADV_DONTDUMP MADV_DODUMP
    MADV_WIPEONFORK MADV_KEEPONFORK MADV_COLD MADV_PAGEOUT MADV_POPULATE_READ MADV_POPULATE_WRITE
    MADV_GUARD_INSTALL MADV_GUARD_REMOVE
""".split())
THREAD_CALLS = set("set_thread_area set_tid_address set_robust_list rseq".split())
# The processor's thread state that a C library sets up for its first thread:
# its pointer (x86-64's FS and GS), and the shadow stack's and CET's status.
ARCH_OPERATIONS = re.compile(r"ARCH_(?:SET_FS|GET_FS|SET_GS|GET_GS|SHSTK_\w+|CET_STATUS)\b|0x3001\b")
# The futex operations of a C library's own locks and once-only set-up.
FUTEX_OPERATIONS = re.compile(r"FUTEX_(?:WAIT|WAKE|WAIT_BITSET|WAKE_BITSET)_PRIVATE\b")
LIMIT_READS = set("getrlimit ugetrlimit".split())


class Call:
    def __init__(self, line):
        self.line = line
        match = re.match(r"^(?:\d+\s+)?([a-z0-9_]+)\((.*)\)\s+=\s+(.*)$", line)
        self.name, self.arguments, self.result = match.groups() if match else (None, line, "")
        self.parts = [p.strip() for p in self.arguments.split(",")]
        self.fd = int(self.parts[0]) if re.fullmatch(r"-?\d+", self.parts[0]) else None
        path = re.match(r'^(?:(?:AT_FDCWD|-?\d+),\s*)?"([^"]*)"', self.arguments)
        self.path = path.group(1) if path else None

    def anonymous(self):
        """Whether an mmap maps no file."""
        return len(self.parts) >= 5 and self.parts[4] == "-1" and "MAP_ANONYMOUS" in self.parts[3].split("|")

    def by_descriptor(self):
        """Whether an fstat-like call names its file by descriptor alone."""
        return self.name in ("fstat", "fstat64") or (len(self.parts) > 1 and self.parts[1] == '""')


class Run:
    """What the run has done so far, which some classes and clauses read."""

    def __init__(self, program, static, libraries):
        self.program, self.static = program, static
        self.files = set(LOADER_FILES) | set(libraries)
        self.started = False  # the program's execve is made
        self.handed_over = False  # the loader's part is over
        self.opened, self.fds = set(), set()  # the loader's files opened, and their descriptors
        self.cache_fd = None
        self.cache = None  # (address, length) of the cache's mapping
        self.looked_for_preload = False
        self.read = False  # the closing read is made
        self.write_failed = False  # a write of standard output has failed
        self.exited = False
        self.masked = None  # the signal mask before the C library blocked signals, while they stay blocked

    # The allowed classes' tests: True where the class takes the call, False
    # where it does not, or the name of the clause that the call breaks.

    def start(self, c):
        if c.name != "execve" or self.started:
            return False
        self.started = True
        return True if c.path == self.program else "start"

    def loader_file(self, c):
        """The loader's own files, in its part: each opened once (loader-once),
        read-only (loader-read-only), used through its descriptor alone, and
        closed; its look for a preload list, once; a static program's look at
        where it was started from."""
        if self.handed_over:
            return False
        if c.name in ("open", "openat") and c.path in self.files:
            flags = set(c.parts[2 if c.name == "openat" else 1].split("|"))
            again = c.path in self.opened
            self.opened.add(c.path)
            if re.fullmatch(r"\d+", c.result.split()[0]):
                self.fds.add(int(c.result.split()[0]))
                if c.path in LOADER_FILES and not again:
                    self.cache_fd = int(c.result.split()[0])
            if again:
                return "loader-once"
            return "O_RDONLY" in flags and flags <= {"O_RDONLY", "O_CLOEXEC", "O_LARGEFILE"} or "loader-read-only"
        if c.name == "access" and c.path == PRELOAD_LIST:
            again, self.looked_for_preload = self.looked_for_preload, True
            return "loader-once" if again else True
        if c.name in ("readlink", "readlinkat") and self.static:
            return c.path == "/proc/self/exe"
        if c.name in ("read", "pread64", "close") or (c.name in EXAMINES and c.by_descriptor()):
            if c.fd not in self.fds:
                return False
            if c.name == "close":
                self.fds.discard(c.fd)
                self.cache_fd = None if c.fd == self.cache_fd else self.cache_fd
            return True
        if c.name in MAPS and not c.anonymous() and re.fullmatch(r"\d+", c.parts[4] if len(c.parts) > 4 else ""):
            fd = int(c.parts[4])
            if fd == self.cache_fd and self.cache is None:
                self.cache = (c.result.split()[0], c.parts[1])
            return fd in self.fds
        return False

    def streams(self, c):
        """Standard input read, one byte at a time (read-of-0,
        read-one-byte); standard output and error written, standard error
        only once a write of standard output has failed as a stream can fail:
        the device full, the file too large, the reader or the terminal gone
        (write-of-1-2, write-of-2-after-failure); each examined by its
        descriptor."""
        if c.fd not in STANDARD:
            return False
        if c.name == "read":
            if c.fd != 0:
                return "read-of-0"
            if c.parts[-1] != "1":
                return "read-one-byte"
            # A read that a signal interrupted is made again: the next one is
            # the closing read.
            self.read = self.read or not c.result.startswith("? ERESTART")
            return True
        if c.name == "write":
            if c.fd not in (1, 2):
                return "write-of-1-2"
            if c.fd == 2 and not self.write_failed:
                return "write-of-2-after-failure"
            self.write_failed = self.write_failed or bool(re.match(r"-1 (ENOSPC|EFBIG|EPIPE|EIO) ", c.result))
            return True
        return c.name in EXAMINES and c.by_descriptor()

    def memory(self, c):
        if c.name in MAPS:
            return c.anonymous()
        if c.name == "madvise":
            return len(c.parts) > 2 and c.parts[2] in ADVICE
        return c.name in MEMORY_CALLS

    def thread(self, c):
        if c.name == "arch_prctl":
            return bool(ARCH_OPERATIONS.match(c.parts[0]))
        return c.name in THREAD_CALLS

    def signal_mask(self, c):
        """Signals blocked around the C library's own work, and the mask
        given back after it (mask-restored, at the closing read and the
        exit): signals stay at their defaults while the program waits."""
        if c.name not in ("rt_sigprocmask", "sigprocmask") or len(c.parts) < 3:
            return False
        how, signals, old = c.parts[:3]
        if self.masked is None and how in ("SIG_BLOCK", "SIG_SETMASK") and signals != old:
            self.masked = old
        elif self.masked is not None and (how == "SIG_SETMASK" and signals == self.masked or how == "SIG_UNBLOCK"):
            self.masked = None
        return True

    def lock(self, c):
        return c.name in ("futex", "futex_time64") and len(c.parts) > 1 and bool(FUTEX_OPERATIONS.match(c.parts[1]))

    def limit_read(self, c):
        """A limit of the process itself (pid 0), read, not set."""
        return c.name in LIMIT_READS or (c.name == "prlimit64" and len(c.parts) > 2 and c.parts[0] == "0"
                                         and c.parts[2] == "NULL")

    def exit(self, c):
        if c.name != "exit_group":
            return False
        self.exited = True
        return True

    # The forbidden classes' tests.

    def exec(self, c):
        return c.name in ("execve", "execveat")

    def names_path(self, c):
        return c.name in PATH_CALLS or (c.name in EXAMINES and not c.by_descriptor())

    def descriptor(self, c):
        if c.name in DESCRIPTOR_CALLS:
            return True
        if c.name in ("fcntl", "fcntl64") and len(c.parts) > 1 and c.parts[1].startswith("F_DUPFD"):
            return True
        return (c.name in ON_DESCRIPTOR or c.name in EXAMINES) and c.fd not in STANDARD

    def stream_control(self, c):
        return c.name in ON_DESCRIPTOR and c.fd in STANDARD

    def file_map(self, c):
        return c.name in MAPS and not c.anonymous()

    def identity(self, c):
        return c.name in IDENTITY_CALLS or (c.name == "prlimit64" and c.parts[0] == "0" and not self.limit_read(c))

    def process(self, c):
        return c.name in PROCESS_CALLS or (c.name == "prlimit64" and c.parts[0] != "0")


# (class, allowed, test, why). Tried in order; the first class whose test
# takes the call is its class.
CLASSES = (
    ("start", True, Run.start, "the program's own start, the run's first call"),
    ("exec", False, Run.exec, "runs another program in this process"),
    ("loader-files", True, Run.loader_file,
     "the loader opens, reads and maps its cache and the libraries the program needs, before the program "
     "runs"),
    ("path", False, Run.names_path, "names a path: a file looked at, opened, made, changed or removed"),
    ("file-map", False, Run.file_map, "maps a file into memory, which reads it or writes it"),
    ("streams", True, Run.streams,
     "printing and the closing read: standard input read, standard output and error written, and examined "
     "as stdio gives a stream its buffer"),
    ("descriptor", False, Run.descriptor,
     "makes, receives or duplicates a descriptor, or acts on one that is not a standard stream's: each is "
     "a file, a pipe or a socket that the program was not given"),
    ("stream-control", False, Run.stream_control,
     "asks or changes a standard stream's mode, position or terminal, or closes it: the streams are shared "
     "with the programs around this one, and since each program sets its streams' buffering itself, "
     "printing and the closing read need none of it"),
    ("memory", True, Run.memory,
     "the C library's own memory: the break, anonymous mappings with any flags, their protection and "
     "their return; none of it reaches a file"),
    ("random", True, lambda run, c: c.name == "getrandom",
     "the C library's random bytes (its allocator's key, its random numbers' state), from the kernel"),
    ("signal-mask", True, Run.signal_mask,
     "the C library blocks signals around its own work, and gives the mask back (mask-restored)"),
    ("thread", True, Run.thread,
     "the first thread's own data (its pointer, its id's address, its lists) and the processor's features "
     "for it"),
    ("lock", True, Run.lock,
     "the C library's own locks: a futex of the process's private memory, which no other process shares"),
    ("limit-read", True, Run.limit_read,
     "a limit of the process's own read, not changed (the stack's, to size it)"),
    ("exit", True, Run.exit, "the end of the run, the whole process's"),
    ("network", False, lambda run, c: c.name in NETWORK_CALLS, "reaches the network, or another process's socket"),
    ("process", False, Run.process,
     "signals, traces, reads (its memory, its limits) or waits for another process, or starts one (the "
     "programs run on one thread)"),
    ("signal-handling", False, lambda run, c: c.name in SIGNAL_HANDLING_CALLS,
     "changes how the process takes a signal, which stays at its default"),
    ("identity-limits", False, Run.identity,
     "changes the process's identity, its limits or its settings (its name, its file mode mask, where and "
     "how it is scheduled)"),
    ("system", False, lambda run, c: c.name in SYSTEM_CALLS,
     "changes the system: its file systems, its clock, its name, its modules, its keys"),
)


def order(run, c):
    """The rule of ORDER that the call breaks by where it stands, or None."""
    if run.exited:
        return "exit-last"
    if run.masked is not None and (c.name == "exit_group" or c.name == "read" and c.fd == 0):
        return "mask-restored"
    if c.name == "exit_group":
        return None
    if run.read:
        return "read-last"
    housekeeping = run.memory(c) or c.name == "getrandom"
    if run.write_failed and not (c.name == "write" and c.fd == 2) and not housekeeping:
        return "after-failure"
    return None


def classify(run, c):
    """(class, allowed, verdict) of the class that takes the call, or
    ("unclassed", False, False)."""
    for name, allowed, test, _ in CLASSES:
        verdict = test(run, c)
        if verdict is not False:
            return name, allowed, verdict
    return "unclassed", False, False


def hands_over(run, c):
    """Whether the call is the loader's last."""
    if run.static:
        return c.name == "mprotect" and c.arguments.endswith("PROT_READ")
    if run.cache is None or c.name != "munmap":
        return False
    return (c.parts[0], c.parts[1]) == run.cache


GOING_ON = (r"^(?:\d+\s+)?--- (?:(?:SIGWINCH|SIGCHLD|SIGURG|SIGCONT) \{.*\}"
            r"|stopped by SIG(?:TSTP|TTIN|TTOU|STOP)) ---$")


def faults(log, program, static, libraries):
    run = Run(program, static, libraries)
    found = []
    for line in log.splitlines():
        if re.match(r"^(?:\d+\s+)?\+\+\+ exited", line):
            continue
        # A signal whose default is to go on, as a terminal gives them (a
        # resize; a stop and its continue): the program does nothing of it.
        if re.match(GOING_ON, line):
            continue
        c = Call(line)
        if c.name is None:
            found.append(f"fault unclassed: a line strace shows as no call: {line}")
            continue
        fault = "start" if not run.started and c.name != "execve" else order(run, c)
        name, allowed, verdict = classify(run, c)
        if fault is None:
            if not allowed:
                fault = name
            elif verdict is not True:
                fault = verdict
        if fault:
            found.append(f"fault {fault}: {line}")
        if not run.handed_over and hands_over(run, c):
            run.handed_over = True
    if not run.handed_over:
        found.append("fault hand-over: the log shows no hand-over from the loader to the program")
    # The run ends by the exit, after the closing read unless a write failed.
    if not run.exited:
        found.append("fault exit-missing: the log shows no exit")
    if not run.read and not run.write_failed:
        found.append("fault read-missing: the log shows no closing read")
    return found


def libraries_of(program):
    """(static, the libraries that ldd resolves for the program)."""
    ldd = subprocess.run(["ldd", program], capture_output=True, text=True)
    text = ldd.stdout + ldd.stderr
    if ldd.returncode != 0:
        if "not a dynamic executable" in text or "statically linked" in text:
            return True, []
        sys.exit(f"ldd failed: {text.strip()}")
    # The libraries the loader opens; not the loader itself, named without
    # "=>", which the kernel maps.
    libraries = re.findall(r"^\s*\S+ => (/\S+) \(0x", text, re.M)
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
