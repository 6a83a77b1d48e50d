// mul_mod_adding's passes in 64-bit POWER assembly (little-endian, as
// Debian's ppc64el), for compilers that take GNU-style inline assembly (GCC,
// Clang). The same passes as mul_mod_adding_portable in mulmod.hpp, which
// states them; this file only lays them out, so that a pass costs its
// addition alone.
//
// Cost per pass, in cycles: not measured (no POWER processor has been at
// hand), but estimated by llvm-mca 19's models from the built code
// (bench/README.md, from bench/mca_mulmod.py). The estimate is the latency
// of the addition.
//   POWER10, POWER9   2.00   (Clang 19's loop: 6.00)
//   POWER8            2.00   (12.00)
//
// Layout: eight passes per turn, in two columns: one for the passes that add
// a, one for those that subtract m - a. A pass is its step, the next pass's
// comparison (into cr0) and a branch to the other column when that pass
// needs it: three instructions, of which only the step carries s to the next
// pass. The turn's count is stepped once, in the last pass of either column,
// by a recording addition (addic.) whose branch reads cr0 before the next
// comparison writes it. A call with n % 8 = r > 0 enters its first turn
// at pass 8 - r, so that the last n % 8 passes need no loop of their own;
// that pass compares s = 0 with m - a, as any pass does, before the loop.
#pragma once

#include <cstdint>

// Pass k of a column (label 1k adds, 2k subtracts), ending in the comparison
// for pass k + 1 and a branch to the other column when that pass needs it.
#define MULMOD_ADD_PASS(k, next) \
  "1" #k                         \
  ":\n\t"                        \
  "add %[s], %[s], %[a]\n\t"     \
  "cmpw %[s], %[m_minus_a]\n\t"  \
  "bge 0, 2" #next "f\n"
#define MULMOD_SUBTRACT_PASS(k, next) \
  "2" #k                              \
  ":\n\t"                             \
  "subf %[s], %[m_minus_a], %[s]\n\t" \
  "cmpw %[s], %[m_minus_a]\n\t"       \
  "blt 0, 1" #next "b\n"
// Before the loop: the first pass is pass k of column c where skip is k.
#define MULMOD_ENTER(c, k) \
  "cmplwi %[skip], " #k    \
  "\n\t"                   \
  "beq 0, " #c #k "f\n\t"

// a*n mod m as mul_mod_adding_portable computes it, over the same range.
// The assembly is volatile, so that it stays below the test of n, which its
// counts rely on: hoisted above it, n = -2 would make some 2^29 turns.
[[gnu::always_inline]] inline std::int32_t mul_mod_adding_asm(std::int32_t a, std::int32_t n,
                                                              std::int32_t m) {
  if (n <= 0) {
    return 0;
  }
  const std::int32_t m_minus_a = m - a;
  std::int32_t s = 0;
  std::int32_t turns = adding_turns(n);
  const std::int32_t skip = adding_skip(n);
  asm volatile(
      "cmpwi %[m_minus_a], 0\n\t"  // the first pass compares s = 0 with m - a too
      "bgt 0, 3f\n\t"
      MULMOD_ENTER(2, 1) MULMOD_ENTER(2, 2) MULMOD_ENTER(2, 3) MULMOD_ENTER(2, 4)
      MULMOD_ENTER(2, 5) MULMOD_ENTER(2, 6) MULMOD_ENTER(2, 7)
      "b 20f\n"
      "3:\n\t"
      MULMOD_ENTER(1, 1) MULMOD_ENTER(1, 2) MULMOD_ENTER(1, 3) MULMOD_ENTER(1, 4)
      MULMOD_ENTER(1, 5) MULMOD_ENTER(1, 6) MULMOD_ENTER(1, 7)  // else on into pass 0
      MULMOD_ADD_PASS(0, 1) MULMOD_ADD_PASS(1, 2) MULMOD_ADD_PASS(2, 3) MULMOD_ADD_PASS(3, 4)
      MULMOD_ADD_PASS(4, 5) MULMOD_ADD_PASS(5, 6) MULMOD_ADD_PASS(6, 7)
      "17:\n\t"  // the turn's last pass, its count, then the next turn's first comparison
      "add %[s], %[s], %[a]\n\t"
      "addic. %[turns], %[turns], -1\n\t"
      "beq 0, 9f\n\t"
      "cmpw %[s], %[m_minus_a]\n\t"
      "blt 0, 10b\n"  // else on into 20
      MULMOD_SUBTRACT_PASS(0, 1) MULMOD_SUBTRACT_PASS(1, 2) MULMOD_SUBTRACT_PASS(2, 3)
      MULMOD_SUBTRACT_PASS(3, 4) MULMOD_SUBTRACT_PASS(4, 5) MULMOD_SUBTRACT_PASS(5, 6)
      MULMOD_SUBTRACT_PASS(6, 7)
      "27:\n\t"
      "subf %[s], %[m_minus_a], %[s]\n\t"
      "addic. %[turns], %[turns], -1\n\t"
      "beq 0, 9f\n\t"
      "cmpw %[s], %[m_minus_a]\n\t"
      "bge 0, 20b\n\t"
      "b 10b\n"
      "9:"
      : [s] "+r"(s), [turns] "+r"(turns)
      : [a] "r"(a), [m_minus_a] "r"(m_minus_a), [skip] "r"(skip)
      : "cr0", "xer");
  return s;
}

#undef MULMOD_ADD_PASS
#undef MULMOD_SUBTRACT_PASS
#undef MULMOD_ENTER
