// mul_mod_adding's passes in 64-bit RISC-V assembly, base instructions only
// (RV64I, the turn not compressed), for compilers that take GNU-style inline assembly
// (GCC, Clang). The same passes as mul_mod_adding_portable in mulmod.hpp,
// which states them; this file only lays them out, so that a pass costs its
// addition alone.
//
// Cost per pass, in cycles: not measured (no RISC-V processor has been at
// hand), but estimated by llvm-mca 19's models from the built code
// (bench/README.md, from bench/mca_mulmod.py):
//   SiFive U74    1.31   (Clang 19's loop: 3.50)
//   SiFive P670   1.00   (1.75)
//   SiFive P450   1.19   (3.00)
//
// Layout: eight passes per turn, in two columns: one for the passes that add
// a, one for those that subtract m - a. A pass is its step and a branch that
// compares s with m - a, to the other column when the next pass needs it: two
// instructions, of which only the step carries s to the next pass. The 32-bit
// steps (addw, subw) leave s sign-extended, as the 64-bit comparisons of the
// branches need; the values given come sign-extended first, since an "r"
// operand's upper half is the compiler's to leave as it likes.
//
// The first turn is entered at pass skip, by a chain of conditional branches
// before the turn, so that the turns make n = 8 * turns - skip passes. The
// last n mod 8 passes thus need no loop of their own.
#pragma once

#include <cstdint>

// Pass k of a column (label 1k adds, 2k subtracts), ending in a branch to the
// other column when pass k + 1 needs it.
#define MULMOD_ADD_PASS(k, next) \
  "1" #k                         \
  ":\n\t"                        \
  "addw %[s], %[s], %[a]\n\t"    \
  "bge %[s], %[m_minus_a], 2" #next "f\n"
#define MULMOD_SUBTRACT_PASS(k, next) \
  "2" #k                              \
  ":\n\t"                             \
  "subw %[s], %[s], %[m_minus_a]\n\t" \
  "blt %[s], %[m_minus_a], 1" #next "b\n"

// The branches into pass skip of a column (1 adds, 2 subtracts); they
// count skip down.
#define MULMOD_ENTER(column)       \
  "beqz %[skip], " #column         \
  "0f\n\t"                         \
  "addiw %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column         \
  "1f\n\t"                         \
  "addiw %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column         \
  "2f\n\t"                         \
  "addiw %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column         \
  "3f\n\t"                         \
  "addiw %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column         \
  "4f\n\t"                         \
  "addiw %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column         \
  "5f\n\t"                         \
  "addiw %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column         \
  "6f\n\t"                         \
  "j " #column "7f\n\t"

// a*n mod m as mul_mod_adding_portable computes it, over the same range.
// The assembly is volatile, so that it stays below the test of n, which its
// counts rely on: hoisted above it, n = -2 would make some 2^32 passes.
[[gnu::always_inline]] inline std::int32_t mul_mod_adding_asm(std::int32_t a, std::int32_t n,
                                                              std::int32_t m) {
  if (n <= 0) {
    return 0;
  }
  std::int32_t m_minus_a = m - a;
  std::int32_t s = 0;
  // The first turn enters at pass skip, so that the turns make n passes:
  // n = 8 * turns - skip.
  std::int32_t turns = adding_turns(n);
  std::int32_t skip = adding_skip(n);
  asm volatile(
      "sext.w %[s], %[s]\n\t"
      "sext.w %[m_minus_a], %[m_minus_a]\n\t"
      "sext.w %[turns], %[turns]\n\t"
      "sext.w %[skip], %[skip]\n\t"
      // The first pass adds where s = 0 < m - a, as over the whole range.
      "bge %[s], %[m_minus_a], 3f\n\t"
      MULMOD_ENTER(1)
      "3:\n\t"
      MULMOD_ENTER(2)
      // After a jump: this padding never runs. It is laid out with the
      // compressed nops allowed, as the linker's relaxation needs where the
      // code before it is compressed; the turn is not.
      ".p2align 4\n\t"
      ".option push\n\t"
      ".option norvc\n"
      MULMOD_ADD_PASS(0, 1) MULMOD_ADD_PASS(1, 2) MULMOD_ADD_PASS(2, 3) MULMOD_ADD_PASS(3, 4)
      MULMOD_ADD_PASS(4, 5) MULMOD_ADD_PASS(5, 6) MULMOD_ADD_PASS(6, 7)
      "17:\n\t"  // the turn's last pass, then the next turn's first comparison
      "addw %[s], %[s], %[a]\n\t"
      "addiw %[turns], %[turns], -1\n\t"
      "beqz %[turns], 9f\n\t"
      "blt %[s], %[m_minus_a], 10b\n"  // else on into 20
      MULMOD_SUBTRACT_PASS(0, 1) MULMOD_SUBTRACT_PASS(1, 2) MULMOD_SUBTRACT_PASS(2, 3)
      MULMOD_SUBTRACT_PASS(3, 4) MULMOD_SUBTRACT_PASS(4, 5) MULMOD_SUBTRACT_PASS(5, 6)
      MULMOD_SUBTRACT_PASS(6, 7)
      "27:\n\t"
      "subw %[s], %[s], %[m_minus_a]\n\t"
      "addiw %[turns], %[turns], -1\n\t"
      "beqz %[turns], 9f\n\t"
      "bge %[s], %[m_minus_a], 20b\n\t"
      "j 10b\n"
      "9:\n\t"
      ".option pop"
      : [s] "+r"(s), [turns] "+r"(turns), [skip] "+r"(skip),
        [m_minus_a] "+r"(m_minus_a)
      : [a] "r"(a));
  return s;
}

#undef MULMOD_ENTER
#undef MULMOD_ADD_PASS
#undef MULMOD_SUBTRACT_PASS
