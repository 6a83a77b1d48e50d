// invmod: the inverse of 101 modulo 7854600, verified by multiplying it back.
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "invmod.hpp"

namespace {

constexpr const char* program = "invmod";

// Ends the program after a failed write of standard output: a one-line
// diagnostic and status 1, with nothing more written (_Exit flushes no stream).
[[noreturn]] void fail_write(int error) {
  std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
  std::_Exit(EXIT_FAILURE);
}

// Standard output is fully buffered, in a buffer that holds any print whole:
// a print reaches it in one write, at the flush that ends the print, and the
// program ends there if that write fails. Called before the first print.
char output_buffer[1024];
void buffer_output() {
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

// Hands standard output what is in its buffer; a failed write ends the
// program. Some C runtimes report a failed write only through ferror.
void flush_output() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    fail_write(errno);
  }
}

// printf to standard output, flushed at once, so that each result shows while
// the next one is computed. The text is formatted in memory and then handed
// over whole: a C runtime's own printf may write one print in several pieces,
// and go on after one of them has failed.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...) {
  char text[sizeof output_buffer];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) {
    fail_write(EOVERFLOW);
  }
  const auto size = static_cast<std::size_t>(length);
  if (std::fwrite(text, 1, size, stdout) != size) {
    fail_write(errno);
  }
  flush_output();
}

// The text and one line end, by line output, flushed at once.
void put_line(const char* text) {
  if (std::puts(text) == EOF) {
    fail_write(errno);
  }
  flush_output();
}

// Waits for one character on standard input; end of input or a read error ends
// the wait too. Unbuffered, the read takes exactly one byte and leaves the rest
// of the input to whoever reads standard input next. In text mode a Windows C
// runtime reads one byte more after a CR, looking for its LF: from a pipe or a
// file that byte would be lost, or waited for, so there the read is binary. A
// console keeps text mode, so that Enter, which gives CR LF, is taken whole.
void wait_for_character() {
#if defined(_WIN32)
  if (!_isatty(_fileno(stdin))) {
    _setmode(_fileno(stdin), _O_BINARY);
  }
#endif
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::getchar();
}

}  // namespace

int main() {
  buffer_output();

  std::int32_t a = 101;
  std::int32_t m = 7854600;

  const std::int32_t inverse = inverse_mod(a, m);
  print(" Inverse de %d modulo %d = %d", a, m, inverse);
  put_line("\n\n Verification : \n");
  // The product is below 101 * 7854600 < 2^31 for any result in [0, m).
  const std::int32_t product = product_at_most_m(inverse, a, m);
  print(" %d * %d = %d ", a, inverse, product);

  wait_for_character();
  return 0;
}
