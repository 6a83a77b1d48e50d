/* Makes one write to standard output fail, for the tests of one failed write
 * where strace cannot see the writes (a Windows program under Wine).
 *
 *   FAIL_WRITE_AT=K FAIL_WRITE_LOG=FILE LD_PRELOAD=.../fail_write.so COMMAND
 *
 * A write is to standard output when it goes to the file that descriptor 1
 * was when the process started, whatever descriptor it goes through (Wine
 * writes through a duplicate). The K-th such write of a process fails once with
 * EIO, writing nothing; the others go through. Each one is logged to FILE as
 * a line "PID SIZE ok" or "PID SIZE failed", SIZE being the bytes asked for.
 * Without FAIL_WRITE_AT nothing fails, and the writes are still logged.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int active;
static dev_t stdout_dev;
static ino_t stdout_ino;
static long fail_at;
static long count;
static int log_fd = -1;

static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_writev)(int, const struct iovec*, int);
static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
static ssize_t (*real_pwrite64)(int, const void*, size_t, off64_t);

__attribute__((constructor)) static void start(void) {
  real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  real_writev = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
  real_pwrite = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
  real_pwrite64 = (ssize_t(*)(int, const void*, size_t, off64_t))dlsym(RTLD_NEXT, "pwrite64");
  const char* log = getenv("FAIL_WRITE_LOG");
  struct stat st;
  if (log == NULL || fstat(1, &st) != 0) {
    return;
  }
  log_fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (log_fd < 0) {
    return;
  }
  stdout_dev = st.st_dev;
  stdout_ino = st.st_ino;
  const char* at = getenv("FAIL_WRITE_AT");
  fail_at = at != NULL ? strtol(at, NULL, 10) : 0;
  active = 1;
}

/* Whether this write of SIZE bytes to FD is the one to fail; logs it. */
static int fails(int fd, size_t size) {
  struct stat st;
  if (!active || fd == log_fd || fstat(fd, &st) != 0 || st.st_dev != stdout_dev ||
      st.st_ino != stdout_ino) {
    return 0;
  }
  const int failing = ++count == fail_at;
  char line[64];
  const int length =
      snprintf(line, sizeof line, "%ld %zu %s\n", (long)getpid(), size, failing ? "failed" : "ok");
  if (length > 0) {
    real_write(log_fd, line, (size_t)length);
  }
  if (failing) {
    errno = EIO;
  }
  return failing;
}

ssize_t write(int fd, const void* buffer, size_t size) {
  return fails(fd, size) ? -1 : real_write(fd, buffer, size);
}

ssize_t writev(int fd, const struct iovec* vector, int count_of_vector) {
  size_t size = 0;
  for (int i = 0; i < count_of_vector; ++i) {
    size += vector[i].iov_len;
  }
  return fails(fd, size) ? -1 : real_writev(fd, vector, count_of_vector);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  return fails(fd, size) ? -1 : real_pwrite(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
  return fails(fd, size) ? -1 : real_pwrite64(fd, buffer, size, offset);
}
