// powmod_rtl: 999^179 mod 1763 from the bottom bit of the exponent up, then
// checked by 179 multiplications.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "powmod_rtl.hpp"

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
    std::fprintf(stderr, "powmod_rtl: write error: %s\n", std::strerror(error));
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace

int main() {
  std::int32_t base = 999;
  std::int32_t exp = 179;
  std::int32_t m = 1763;

  const std::int32_t r = pow_mod_rtl(base, exp, m);
  print(" %d^%d  [%d] = %d ", base, exp, m, r);
  const std::int32_t n = pow_mod_repeated(base, exp, m);
  print("\n\n %d", n);

  // Wait for one character; end of input or a read error ends the wait too.
  // Unbuffered, the read takes exactly one byte and leaves the rest of the
  // input to whoever reads standard input next.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::getchar();
  return 0;
}
