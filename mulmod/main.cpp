// mulmod: 719115787 * 838457136 mod 917919737, by halving and by repeated
// addition; " ***** " marks a disagreement.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mulmod.hpp"

namespace {

// printf to standard output, flushed at once so that each result shows while
// the next one is computed. A failed write ends the program with status 1; on
// an unbuffered stream, some C runtimes report it only through ferror.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int written = std::vprintf(format, args);
  va_end(args);
  if (written < 0 || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "mulmod: write error: %s\n", std::strerror(error));
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace

int main() {
  std::int32_t a = 719115787;
  std::int32_t b = 838457136;
  std::int32_t m = 917919737;

  const std::int32_t by_halving = mul_mod_halving(a, b, m);
  print(" %d  ", by_halving);
  const std::int32_t by_adding = mul_mod_adding(a, b, m);
  print(" %d  \n", by_adding);
  if (by_halving != by_adding) {
    print(" ***** ");
  }

  // Wait for one character; end of input or a read error ends the wait too.
  // Unbuffered, the read takes exactly one byte and leaves the rest of the
  // input to whoever reads standard input next.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::getchar();
  return 0;
}
