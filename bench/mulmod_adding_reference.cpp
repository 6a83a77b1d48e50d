// The speed limit of mulmod's adding loop: the same 838457136 passes over the
// same operands, each carrying only one addition and one select from s to the
// next s. The candidate s + (a - m) is formed from s alongside s + a, and its
// sign chooses. On x86-64 the loop is written in assembly, so that it stays
// exactly that whatever the compiler does; elsewhere in C++.
// Prints the sum it reaches (423286831), as mulmod's second result.
#include <cstdint>
#include <cstdio>

namespace {

std::int32_t adding_loop(std::int32_t a, std::int32_t n, std::int32_t m) {
  std::int32_t s = 0;
  const std::int32_t a_minus_m = a - m;
#if defined(__x86_64__) && defined(__GNUC__)
  if (n > 0) {
    std::int32_t sum = 0;
    asm(".p2align 5\n"  // the loop in one 32-byte block (see CMakeLists.txt)
        "1:\n\t"
        "leal (%q[s],%q[a]), %[sum]\n\t"  // sum = s + a
        "addl %[a_minus_m], %[s]\n\t"     // s = s + (a - m), its sign in SF
        "cmovsl %[sum], %[s]\n\t"         // below 0: s = s + a
        "decl %[n]\n\t"
        "jnz 1b"
        : [s] "+r"(s), [sum] "=&r"(sum), [n] "+r"(n)
        : [a] "r"(a), [a_minus_m] "r"(a_minus_m)
        : "cc");
  }
#else
  for (std::int32_t pass = 0; pass < n; ++pass) {
    const std::int32_t reduced = s + a_minus_m;
    s = reduced >= 0 ? reduced : s + a;
  }
#endif
  return s;
}

}  // namespace

int main() {
  std::printf(" %d  \n", adding_loop(719115787, 838457136, 917919737));
  return 0;
}
