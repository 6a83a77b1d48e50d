// fibmod: F(50) mod 1111 by binary powering of Fibonacci pairs.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fibmod.hpp"

namespace {

// printf to standard output, flushed at once. A failed write ends the program
// with status 1; on an unbuffered stream, some C runtimes report it only
// through ferror.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int written = std::vprintf(format, args);
  va_end(args);
  if (written < 0 || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "fibmod: write error: %s\n", std::strerror(error));
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace

int main() {
  std::int32_t n = 50;
  std::int32_t m = 1111;

  const std::int32_t r = fib_mod_binary(n, m);
  print("f(%d)= %d  [%d]", n, r, m);

  // Wait for one character; end of input or a read error ends the wait too.
  // Unbuffered, the read takes exactly one byte and leaves the rest of the
  // input to whoever reads standard input next.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::getchar();
  return 0;
}
