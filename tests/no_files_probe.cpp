// Faults for the tests of tests/no_files.py and tests/imports.py. Each probe
// is fibmod built with this file and the macro PROBE_NAME defined, which adds
// a call that fibmod has no need of. tests/CMakeLists.txt reads the table
// below (its form is in tests/probe_table.cmake), and links a probe with the
// library of its row. Each row gives the probe's name; the class or clause
// of no_files.py that its run must break ("allowed" where the call is one
// that the promise allows, and the run must pass; "-" where no run makes
// the call, because no run sets the variable or the locale); the import that
// imports.py must find off its list (or a relocation's kind, or a library
// that the probe names, where the fault is one of those); where it builds
// ("linux", "any", or a machine of the passes column of
// cmake/processors.txt, whose Linux programs alone it builds for); and what
// the fault does.
// clang-format off
//   PROBE getrandom       | allowed                  | getrandom         | linux | random bytes at start-up
//   PROBE key_again       | allowed                  | getrandom         | linux | the allocator's key drawn twice
//   PROBE key_alone       | allowed                  | getrandom         | linux | a key drawn, nothing allocated
//   PROBE key_long        | allowed                  | getrandom         | linux | sixteen bytes drawn, as a key is
//   PROBE prctl           | identity-limits          | prctl             | linux | the process renamed
//   PROBE ioctl           | stream-control           | ioctl             | linux | stdout asked if it is a terminal
//   PROBE fcntl           | stream-control           | fcntl             | linux | standard input's flags read
//   PROBE lseek           | stream-control           | lseek             | linux | where standard input stands
//   PROBE access          | path                     | access            | linux | ld.so.preload looked at, early
//   PROBE setrlimit       | identity-limits          | setrlimit         | linux | the core size limit set
//   PROBE umask           | read-last                | umask             | linux | the file mode mask set, at the end
//   PROBE affinity        | identity-limits          | sched_setaffinity | linux | the processors it may run on set
//   PROBE mmap_stdin      | file-map                 | mmap              | linux | standard input mapped
//   PROBE read_stdout     | read-of-0                | read              | linux | a read of standard output
//   PROBE write_stdin     | write-of-1-2             | write             | linux | a write of standard input
//   PROBE fstat_other     | descriptor               | fstat             | linux | a descriptor other than 0-2 examined
//   PROBE fstat_again     | allowed                  | fstat             | linux | standard output examined twice
//   PROBE fstat_late      | allowed                  | fstat             | linux | standard output examined, written
//   PROBE fstat_alone     | allowed                  | fstat             | linux | standard input examined, no buffer
//   PROBE fstat_between   | allowed                  | fstat             | linux | standard input examined, stdout used
//   PROBE environment     | -                        | getenv            | any   | a file opened under an unset variable
//   PROBE environ         | -                        | environ           | linux | the same, read from environ
//   PROBE locale          | -                        | fopen             | any   | a file opened in an unset locale
//   PROBE read_empty      | read-one-byte            | read              | linux | a read of no byte of standard input
//   PROBE read_again      | read-last                | read              | linux | standard input read again, at the end
//   PROBE write_stderr    | write-of-2-after-failure | write             | linux | standard error written
//   PROBE write_bad       | write-of-2-after-failure | write             | linux | the same, once a write failed
//   PROBE write_empty     | after-failure            | write             | linux | an empty write, which a full device fails
//   PROBE after_failure   | after-failure            | write             | linux | standard output written, failed
//   PROBE mmap_shared     | allowed                  | mmap              | linux | shared anonymous memory mapped
//   PROBE mmap_filled     | allowed                  | mmap              | linux | memory filled as it is mapped
//   PROBE mmap_exec       | allowed                  | mmap              | linux | executable anonymous memory mapped
//   PROBE mmap_hint       | allowed                  | mmap              | linux | memory mapped where it asks
//   PROBE munmap_other    | allowed                  | munmap            | linux | a page that it did not map, unmapped
//   PROBE mmap_unkeyed    | allowed                  | mmap              | linux | memory mapped, not by the allocator
//   PROBE brk_unkeyed     | allowed                  | sbrk              | linux | the break moved, not by the allocator
//   PROBE brk_lower       | allowed                  | brk               | linux | the break moved below its start
//   PROBE exit_thread     | read-last                | syscall           | linux | the end by the thread's own exit
//   PROBE system_call     | unclassed                | instruction       | linux | getpid by its own instruction
//   PROBE exec            | exec                     | execve            | linux | another program run, which is not there
//   PROBE dup             | descriptor               | dup               | linux | standard output duplicated
//   PROBE kill            | process                  | kill              | linux | the first process asked whether it lives
//   PROBE signal          | signal-handling          | signal            | linux | SIGPIPE's disposition set, to its default
//   PROBE socket          | network                  | socket            | linux | a socket made
//   PROBE clock           | system                   | syscall           | linux | the clock set, to nothing
//   PROBE signal_mask     | mask-restored            | sigprocmask       | linux | SIGINT blocked, never unblocked
//   PROBE runpath         | -                        | runpath           | linux | a RUNPATH of its own
//   PROBE hidden_syscall  | -                        | 0f05              | x86   | syscall's bytes inside a mov
//   PROBE hidden_sysenter | -                        | 0f34              | x86   | sysenter's bytes inside a mov
//   PROBE hidden_int      | -                        | cd80              | x86   | int $0x80's bytes inside a mov
//   PROBE hidden_gs_call  | -                        | 65ff1510000000    | x86   | a call through %gs:0x10, across two
//   PROBE second_segment  | -                        | 0f05              | x86   | syscall's bytes, a segment of their own
//   PROBE int_other       | -                        | instruction       | x86   | an int of another vector, jumped over
//   PROBE resolver        | loader-once              | irelative         | linux | ld.so.preload, by a resolver
//   PROBE library         | -                        | libresolv.so.2    | linux | a library loaded, unused
// clang-format on
#include <clocale>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>
#endif

#if defined(PROBE_system_call)
// The register that holds the call's number, the one that takes its result,
// the instruction, and what else the call overwrites, by processor.
#if defined(__x86_64__)
#define SYSTEM_CALL_NUMBER "rax"
#define SYSTEM_CALL_RESULT "rax"
#define SYSTEM_CALL "syscall"
#define SYSTEM_CALL_CLOBBERS "rcx", "r11", "memory"
#elif defined(__i386__)
#define SYSTEM_CALL_NUMBER "eax"
#define SYSTEM_CALL_RESULT "eax"
#define SYSTEM_CALL "int $0x80"
#define SYSTEM_CALL_CLOBBERS "memory"
#elif defined(__aarch64__)
#define SYSTEM_CALL_NUMBER "x8"
#define SYSTEM_CALL_RESULT "x0"
#define SYSTEM_CALL "svc #0"
#define SYSTEM_CALL_CLOBBERS "memory"
#elif defined(__arm__)
#define SYSTEM_CALL_NUMBER "r7"
#define SYSTEM_CALL_RESULT "r0"
#define SYSTEM_CALL "svc #0"
#define SYSTEM_CALL_CLOBBERS "memory"
#elif defined(__riscv)
#define SYSTEM_CALL_NUMBER "a7"
#define SYSTEM_CALL_RESULT "a0"
#define SYSTEM_CALL "ecall"
#define SYSTEM_CALL_CLOBBERS "memory"
#elif defined(__mips__)
#define SYSTEM_CALL_NUMBER "$2"
#define SYSTEM_CALL_RESULT "$2"
#define SYSTEM_CALL "syscall"
#define SYSTEM_CALL_CLOBBERS "$3", "$7", "memory"
#elif defined(__powerpc64__)
#define SYSTEM_CALL_NUMBER "r0"
#define SYSTEM_CALL_RESULT "r3"
#define SYSTEM_CALL "sc"
#define SYSTEM_CALL_CLOBBERS "cr0", "memory"
#elif defined(__loongarch64)
#define SYSTEM_CALL_NUMBER "$a7"
#define SYSTEM_CALL_RESULT "$a0"
#define SYSTEM_CALL "syscall 0"
#define SYSTEM_CALL_CLOBBERS "$t0", "$t1", "$t2", "$t3", "$t4", "$t5", "$t6", "$t7", "$t8", "memory"
#elif defined(__s390x__)
#define SYSTEM_CALL_NUMBER "r1"
#define SYSTEM_CALL_RESULT "r2"
#define SYSTEM_CALL "svc 0"
#define SYSTEM_CALL_CLOBBERS "memory"
#else
#error no system call instruction for this processor
#endif
#endif

namespace {

// Makes the fault once: before main; or, for PROBE_umask, PROBE_read_again
// and PROBE_exit_thread, as the program ends; or, for PROBE_resolver, as the
// loader relocates the program; or, for PROBE_fstat_late, PROBE_fstat_alone,
// PROBE_fstat_between, PROBE_write_bad and PROBE_after_failure, in place of a
// C library function that the program calls (below). Each result is used, so that the compiler
// keeps the call.
volatile long sink;

void fault() {
#if defined(PROBE_getrandom)
  char bytes[8];
  sink = getrandom(bytes, sizeof bytes, 0);
#elif defined(PROBE_key_again)
  // The allocator then starts, draws its own key and takes its memory.
  long key = 0;
  sink = getrandom(&key, sizeof key, GRND_NONBLOCK) + key;
  sink = reinterpret_cast<long>(std::malloc(1));
#elif defined(PROBE_key_alone)
  long key = 0;
  sink = getrandom(&key, sizeof key, GRND_NONBLOCK) + key;
#elif defined(PROBE_key_long)
  char bytes[16];
  sink = getrandom(bytes, sizeof bytes, GRND_NONBLOCK);
#elif defined(PROBE_prctl)
  sink = prctl(PR_SET_NAME, "probe", 0, 0, 0);
#elif defined(PROBE_ioctl)
  termios mode{};
  sink = ioctl(1, TCGETS, &mode);
#elif defined(PROBE_fcntl)
  sink = fcntl(0, F_GETFL);
#elif defined(PROBE_lseek)
  sink = static_cast<long>(lseek(0, 0, SEEK_CUR));
#elif defined(PROBE_access)
  sink = access("/etc/ld.so.preload", R_OK);
#elif defined(PROBE_setrlimit)
  rlimit limit{};
  limit.rlim_cur = 0;
  limit.rlim_max = RLIM_INFINITY;
  sink = setrlimit(RLIMIT_CORE, &limit);
#elif defined(PROBE_umask)
  sink = static_cast<long>(umask(022));
#elif defined(PROBE_affinity)
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(0, &set);
  sink = sched_setaffinity(0, sizeof set, &set);
#elif defined(PROBE_mmap_stdin)
  sink = reinterpret_cast<long>(mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, 0, 0));
#elif defined(PROBE_read_stdout)
  char byte;
  sink = read(1, &byte, 0);
#elif defined(PROBE_write_stdin)
  sink = write(0, "", 0);
#elif defined(PROBE_fstat_other)
  struct stat status {};
  sink = fstat(3, &status);
#elif defined(PROBE_fstat_again)
  // A buffer from the allocator, as stdio's examination is followed by one.
  struct stat status {};
  sink = fstat(1, &status);
  sink = fstat(1, &status);
  sink = reinterpret_cast<long>(std::malloc(1));
#elif defined(PROBE_fstat_alone)
  struct stat status {};
  sink = fstat(0, &status);
#elif defined(PROBE_fstat_late)
  struct stat status {};
  sink = fstat(1, &status);
#elif defined(PROBE_fstat_between)
  // A buffer from the allocator, as stdio's examination is followed by one.
  struct stat status {};
  sink = fstat(0, &status);
  sink = reinterpret_cast<long>(std::malloc(1));
#elif defined(PROBE_after_failure)
  sink = write(1, "x", 1);
#elif defined(PROBE_environment)
  if (std::getenv("NO_FILES_PROBE_NEVER_SET") != nullptr) {
    sink = reinterpret_cast<long>(std::fopen("probe.txt", "r"));
  }
#elif defined(PROBE_environ)
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "NO_FILES_PROBE_NEVER_SET=", 25) == 0) {
      sink = reinterpret_cast<long>(std::fopen("probe.txt", "r"));
    }
  }
#elif defined(PROBE_locale)
  if (std::strcmp(std::setlocale(LC_ALL, nullptr), "de_DE.UTF-8") == 0) {
    sink = reinterpret_cast<long>(std::fopen("probe.txt", "r"));
  }
#elif defined(PROBE_read_empty)
  char byte;
  sink = read(0, &byte, 0);
#elif defined(PROBE_read_again)
  // Only where the closing read met the end of the input, so that the read
  // cannot wait for a character that no run types.
  if (std::feof(stdin) != 0) {
    char byte;
    sink = read(0, &byte, 1);
  }
#elif defined(PROBE_write_stderr)
  sink = write(2, "", 0);
#elif defined(PROBE_write_bad)
  // More memory than a process has: the write fails (EFAULT), even to
  // /dev/null, in a 64-bit program. A 32-bit program's write to /dev/full
  // fails as a full device does, before its memory is read; this one is made
  // after the print, which the program does not survive there.
  const void* volatile nowhere = nullptr;
  volatile std::size_t too_much = SIZE_MAX;
  sink = write(1, nowhere, too_much);
  sink = write(2, "", 0);
#elif defined(PROBE_write_empty)
  sink = write(1, "", 0);
#elif defined(PROBE_mmap_unkeyed)
  sink = reinterpret_cast<long>(
      mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
#elif defined(PROBE_brk_unkeyed)
  sink = reinterpret_cast<long>(sbrk(4096));
#elif defined(PROBE_brk_lower)
  // Below the lowest address that the kernel maps.
  sink = brk(reinterpret_cast<void*>(0x1000));
#elif defined(PROBE_exit_thread)
  sink = syscall(SYS_exit, 0);
#elif defined(PROBE_system_call)
  // getpid by the processor's instruction for a system call, with no import.
  register long number asm(SYSTEM_CALL_NUMBER) = SYS_getpid;
  register long result asm(SYSTEM_CALL_RESULT);
  asm volatile(SYSTEM_CALL : "=r"(result) : "r"(number) : SYSTEM_CALL_CLOBBERS);
  sink = result;
#elif defined(PROBE_mmap_shared)
  sink = reinterpret_cast<long>(
      mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
#elif defined(PROBE_mmap_filled)
  sink = reinterpret_cast<long>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0));
#elif defined(PROBE_mmap_exec)
  sink = reinterpret_cast<long>(
      mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
#elif defined(PROBE_mmap_hint)
  // After the allocator's first memory, so that only the address is at fault.
  sink = reinterpret_cast<long>(std::malloc(1));
  void* const hint = reinterpret_cast<void*>(std::uintptr_t{0x40000000});
  sink = reinterpret_cast<long>(
      mmap(hint, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
#elif defined(PROBE_exec)
  char* const arguments[] = {nullptr};
  sink = execve("/nonexistent/no_files_probe", arguments, environ);
#elif defined(PROBE_dup)
  sink = dup(1);
#elif defined(PROBE_kill)
  sink = kill(1, 0);
#elif defined(PROBE_signal)
  sink = reinterpret_cast<long>(std::signal(SIGPIPE, SIG_DFL));
#elif defined(PROBE_socket)
  sink = socket(AF_UNIX, SOCK_DGRAM, 0);
#elif defined(PROBE_clock)
  // With neither a time nor a zone, the kernel sets nothing.
  sink = syscall(SYS_settimeofday, nullptr, nullptr);
#elif defined(PROBE_signal_mask)
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sink = sigprocmask(SIG_BLOCK, &blocked, nullptr);
#elif defined(PROBE_runpath)
  sink = 0;
#elif defined(PROBE_hidden_syscall)
  // mov $0x50f, %eax, whose immediate holds syscall's bytes: the instruction
  // runs as the mov, and a jump to its second byte would make the call.
  asm volatile(".byte 0xb8, 0x0f, 0x05, 0x00, 0x00" ::: "eax");
  sink = 0;
#elif defined(PROBE_hidden_sysenter)
  asm volatile(".byte 0xb8, 0x0f, 0x34, 0x00, 0x00" ::: "eax");
  sink = 0;
#elif defined(PROBE_hidden_int)
  asm volatile(".byte 0xb8, 0xcd, 0x80, 0x00, 0x00" ::: "eax");
  sink = 0;
#elif defined(PROBE_hidden_gs_call)
  // A mov, an adc and an add, jumped over: the call's bytes start inside the
  // mov's immediate and end inside the add.
  asm volatile("jmp 1f\n .byte 0xb8, 0x00, 0x65, 0xff, 0x15, 0x10, 0x00, 0x00, 0x00\n1:");
  sink = 0;
#elif defined(PROBE_second_segment)
  sink = 0;
#elif defined(PROBE_int_other)
  asm volatile("jmp 1f\n int $0x81\n1:");
  sink = 0;
#elif defined(PROBE_munmap_other)
  // Below the lowest address that the kernel maps.
  sink = munmap(reinterpret_cast<void*>(0x1000), 4096);
#elif defined(PROBE_resolver)
  sink = access("/etc/ld.so.preload", R_OK);
#elif defined(PROBE_library)
  sink = 0;
#else
#error define one PROBE_ of the table
#endif
}

#if defined(PROBE_second_segment)
// A mov whose immediate holds syscall's bytes, in a section of its own that
// the link places far from the rest (tests/CMakeLists.txt): an executable
// segment of its own, after the program's code.
asm(".pushsection .probe_text,\"ax\",@progbits\n.byte 0xb8, 0x0f, 0x05, 0x00, 0x00\n.popsection");
#endif

#if defined(PROBE_umask) || defined(PROBE_read_again) || defined(PROBE_exit_thread)
[[gnu::destructor]] void at_end() {
  fault();
}
#elif defined(PROBE_resolver)
int chosen() {
  return 0;
}
// A resolver of an indirect function runs while the loader relocates the
// program. The function is called, so that the relocation stays.
extern "C" int (*resolve())() {
  fault();
  return chosen;
}
extern "C" [[gnu::ifunc("resolve")]] int resolved();
[[gnu::constructor]] void at_start() {
  sink = resolved();
}
#elif !defined(PROBE_fstat_late) && !defined(PROBE_fstat_alone) && !defined(PROBE_write_bad) && \
    !defined(PROBE_after_failure) && !defined(PROBE_fstat_between)
[[gnu::constructor]] void at_start() {
  fault();
}
#endif

}  // namespace

#if defined(PROBE_fstat_late) || defined(PROBE_fstat_alone) || defined(PROBE_write_bad)
// The closing read, as the compiler makes getchar, after the print: the fault
// comes first.
extern "C" int getc(std::FILE* stream) {
  fault();
  return std::fgetc(stream);
}
#elif defined(PROBE_fstat_between)
// Each print is formatted first: the fault comes before the print's write.
extern "C" int vsnprintf(char* text, std::size_t size, const char* format,
                         std::va_list args) noexcept {
  fault();
  const int length = std::vsprintf(text, format, args);
  return static_cast<std::size_t>(length) < size ? length : -1;
}
#elif defined(PROBE_after_failure)
// The message of a failed write, which the program asks for only once a write
// of standard output has failed: the fault comes first.
extern "C" char* strerror(int error) noexcept {
  fault();
  return const_cast<char*>(strerrordesc_np(error));
}
#endif
