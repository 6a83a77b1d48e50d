// invmod: the inverse of 101 modulo 7854600, verified by multiplying it back.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "invmod.hpp"

namespace {

[[noreturn]] void fail_write(int error) {
  std::fprintf(stderr, "invmod: write error: %s\n", std::strerror(error));
  std::exit(EXIT_FAILURE);
}

// printf to standard output, flushed at once. A failed write ends the program
// with status 1; on an unbuffered stream, some C runtimes report it only
// through ferror.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int written = std::vprintf(format, args);
  va_end(args);
  if (written < 0 || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    fail_write(errno);
  }
}

// The text and one line end, flushed at once; a failed write ends the program.
void put_line(const char* text) {
  if (std::puts(text) == EOF || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    fail_write(errno);
  }
}

}  // namespace

int main() {
  std::int32_t a = 101;
  std::int32_t m = 7854600;

  const std::int32_t inverse = inverse_mod(a, m);
  print(" Inverse de %d modulo %d = %d", a, m, inverse);
  put_line("\n\n Verification : \n");
  // The product is below 101 * 7854600 < 2^31 for any result in [0, m).
  const std::int32_t product = mul_mod_subtracting(inverse, a, m);
  print(" %d * %d = %d ", a, inverse, product);

  // Wait for one character; end of input or a read error ends the wait too.
  // Unbuffered, the read takes exactly one byte and leaves the rest of the
  // input to whoever reads standard input next.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::getchar();
  return 0;
}
