// digitmod: 1956524677 held as decimal digits, and its remainder modulo
// 972847589 by the native remainder and by Horner's rule over the digits.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "digitmod.hpp"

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
    std::fprintf(stderr, "digitmod: write error: %s\n", std::strerror(error));
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace

int main() {
  number = 1956524677;
  modulus = 972847589;

  split_digits();
  for (std::int32_t j = digit_count - 1; j >= 0; --j) {
    print(" %d", digits[j]);
  }
  print("\n %d modulo %d = %d", number, modulus, number % modulus);
  const std::int32_t r = digits_mod(modulus);
  print("\n %d", r);

  // Wait for one character; end of input or a read error ends the wait too.
  // Unbuffered, the read takes exactly one byte and leaves the rest of the
  // input to whoever reads standard input next.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::getchar();
  return 0;
}
