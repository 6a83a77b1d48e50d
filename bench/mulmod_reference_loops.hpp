// The yardsticks of mulmod's adding loop, each making passes over the same
// operands, written in assembly where mulmod's passes are (x86, AArch64) so
// that each stays exactly what it is whatever the compiler does (elsewhere in
// C++). How they are used, and why: bench/README.md.
// - add_and_select_loop: an addition and a select (cmov, csel) per pass.
// - one_addition_loop: the floor, one addition per pass (its sum not reduced),
//   eight passes per turn of its loop.
// - two_additions_loop: the control, two dependent additions per pass, likewise.
#pragma once

#include <cstdint>

#include "mulmod/mulmod.hpp"  // MULMOD_ASM_X86, MULMOD_ASM_AARCH64: which assembly is here

#if defined(MULMOD_ASM_X86) && defined(__x86_64__)
#define MODARITH_ADDRESS(reg) "%q[" #reg "]"  // a 32-bit value as a 64-bit address register
#elif defined(MULMOD_ASM_X86)
#define MODARITH_ADDRESS(reg) "%[" #reg "]"
#endif

// a*n mod m for 0 <= a < m <= 2^30: s + (a - m) is formed alongside s + a, and
// its sign selects.
inline std::int32_t add_and_select_loop(std::int32_t a, std::int32_t n, std::int32_t m) {
  std::int32_t s = 0;
  const std::int32_t a_minus_m = a - m;
#if defined(MULMOD_ASM_X86)
  if (n > 0) {
    std::int32_t sum = 0;
    asm volatile(".p2align 5\n"  // the loop in one 32-byte block
        "1:\n\t"
        "leal (" MODARITH_ADDRESS(s) "," MODARITH_ADDRESS(a) "), %[sum]\n\t"  // sum = s + a
        "addl %[a_minus_m], %[s]\n\t"  // s = s + (a - m), its sign in SF
        "cmovsl %[sum], %[s]\n\t"      // below 0: s = s + a
        "decl %[n]\n\t"
        "jnz 1b"
        : [s] "+r"(s), [sum] "=&r"(sum), [n] "+r"(n)
        : [a] "r"(a), [a_minus_m] "r"(a_minus_m)
        : "cc");
  }
#elif defined(MULMOD_ASM_AARCH64)
  if (n > 0) {
    std::int32_t sum = 0;
    asm volatile(
        ".p2align 4\n"
        "1:\n\t"
        "add %w[sum], %w[s], %w[a]\n\t"         // sum = s + a
        "adds %w[s], %w[s], %w[a_minus_m]\n\t"  // s = s + (a - m), its sign in N
        "csel %w[s], %w[sum], %w[s], mi\n\t"    // below 0: s = s + a
        "subs %w[n], %w[n], #1\n\t"
        "b.ne 1b"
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

// additions*a*n modulo 2^32, as an unsigned sum (no signed overflow): n passes
// of that many dependent additions of a. The floor makes one per pass, the
// control two.
template <int additions>
inline std::uint32_t additions_loop(std::uint32_t a, std::int32_t n) {
  static_assert(additions >= 1);
  std::uint32_t s = 0;
#if defined(MULMOD_ASM_X86) || defined(MULMOD_ASM_AARCH64)
  // Eight passes per turn of the loop, so that its branch costs nothing next
  // to the additions; then the last n % 8 passes.
  std::int32_t turns = n > 0 ? n / 8 : 0;
  std::int32_t rest = n > 0 ? n % 8 : 0;
#if defined(MULMOD_ASM_X86)
  asm volatile(
      "testl %[turns], %[turns]\n\t"
      "jz 2f\n\t"
      ".p2align 5\n"
      "1:\n\t"
      ".rept 8 * %c[additions]\n\t"
      "addl %[a], %[s]\n\t"
      ".endr\n\t"
      "decl %[turns]\n\t"
      "jnz 1b\n"
      "2:\n\t"
      "testl %[rest], %[rest]\n\t"
      "jz 4f\n"
      "3:\n\t"
      ".rept %c[additions]\n\t"
      "addl %[a], %[s]\n\t"
      ".endr\n\t"
      "decl %[rest]\n\t"
      "jnz 3b\n"
      "4:"
      : [s] "+r"(s), [turns] "+r"(turns), [rest] "+r"(rest)
      : [a] "r"(a), [additions] "i"(additions)
      : "cc");
#else
  asm volatile(
      "cbz %w[turns], 2f\n\t"
      ".p2align 4\n"
      "1:\n\t"
      ".rept 8 * %c[additions]\n\t"
      "add %w[s], %w[s], %w[a]\n\t"
      ".endr\n\t"
      "subs %w[turns], %w[turns], #1\n\t"
      "b.ne 1b\n"
      "2:\n\t"
      "cbz %w[rest], 4f\n"
      "3:\n\t"
      ".rept %c[additions]\n\t"
      "add %w[s], %w[s], %w[a]\n\t"
      ".endr\n\t"
      "subs %w[rest], %w[rest], #1\n\t"
      "b.ne 3b\n"
      "4:"
      : [s] "+r"(s), [turns] "+r"(turns), [rest] "+r"(rest)
      : [a] "r"(a), [additions] "i"(additions)
      : "cc");
#endif
#else
  for (std::int32_t pass = 0; pass < n; ++pass) {
    for (int k = 0; k < additions; ++k) {
      s += a;
    }
  }
#endif
  return s;
}

inline std::uint32_t one_addition_loop(std::uint32_t a, std::int32_t n) {
  return additions_loop<1>(a, n);
}

inline std::uint32_t two_additions_loop(std::uint32_t a, std::int32_t n) {
  return additions_loop<2>(a, n);
}

#undef MODARITH_ADDRESS
