// mul_mod_adding's passes in AArch64 assembly, for compilers that take
// GNU-style inline assembly (GCC, Clang). The same passes as
// mul_mod_adding_portable in mulmod.hpp, which states them; this file only
// lays them out, so that a pass costs its addition alone.
//
// Cost per pass, in cycles: not measured (no AArch64 processor has been at
// hand), but estimated by llvm-mca 19's models from the built code
// (bench/README.md, from bench/mca_mulmod.py):
//   Neoverse V2, V1   1.00   (the compilers' csel loops: 2.00 to 3.00)
//   Neoverse N1       1.19   (2.00 to 3.00)
//   Cortex-A76        1.19   (3.00)
//   Cortex-A55        4.44   (6.00; in order, two instructions a cycle)
//
// Layout: eight passes per turn, in two columns: one for the passes that add
// a, one for those that subtract m - a. A pass is its step, the next pass's
// comparison and a branch to the other column when that pass needs it: three
// instructions, of which only the step carries s to the next pass (a select,
// csel, would put a second step on that chain). Every instruction is 4 bytes,
// so no assembler changes a size. No padding runs: the one .p2align stands
// after the branch into the turn.
//
// The first turn is entered at pass skip, by a chain of conditional branches
// before the turn, so that the turns make n = 8 * turns - skip passes. The
// last n mod 8 passes thus need no loop of their own.
#pragma once

#include <cstdint>

// Pass k of a column (label 1k adds, 2k subtracts), ending in the comparison
// for pass k + 1 and a branch to the other column when that pass needs it.
#define MULMOD_ADD_PASS(k, next) \
  "1" #k                         \
  ":\n\t"                        \
  "add %w[s], %w[s], %w[a]\n\t"  \
  "cmp %w[s], %w[m_minus_a]\n\t" \
  "b.ge 2" #next "f\n"
#define MULMOD_SUBTRACT_PASS(k, next)   \
  "2" #k                                \
  ":\n\t"                               \
  "sub %w[s], %w[s], %w[m_minus_a]\n\t" \
  "cmp %w[s], %w[m_minus_a]\n\t"        \
  "b.lt 1" #next "b\n"

// The branches into pass skip of a column (1 adds, 2 subtracts).
#define MULMOD_ENTER(column) \
  "cmp %w[skip], #1\n\t"     \
  "b.lo " #column            \
  "0f\n\t"                   \
  "b.eq " #column            \
  "1f\n\t"                   \
  "cmp %w[skip], #3\n\t"     \
  "b.lo " #column            \
  "2f\n\t"                   \
  "b.eq " #column            \
  "3f\n\t"                   \
  "cmp %w[skip], #5\n\t"     \
  "b.lo " #column            \
  "4f\n\t"                   \
  "b.eq " #column            \
  "5f\n\t"                   \
  "cmp %w[skip], #6\n\t"     \
  "b.eq " #column            \
  "6f\n\t"                   \
  "b " #column "7f\n\t"

// a*n mod m as mul_mod_adding_portable computes it, over the same range.
// The assembly is volatile, so that it stays below the test of n, which its
// counts rely on: hoisted above it, n = -2 would make some 2^32 passes.
[[gnu::always_inline]] inline std::int32_t mul_mod_adding_asm(std::int32_t a, std::int32_t n,
                                                              std::int32_t m) {
  if (n <= 0) {
    return 0;
  }
  const std::int32_t m_minus_a = m - a;
  std::int32_t s = 0;
  // The first turn enters at pass skip, so that the turns make n passes:
  // n = 8 * turns - skip.
  std::int32_t turns = adding_turns(n);
  std::int32_t skip = adding_skip(n);
  asm volatile(
      // The first pass adds where s = 0 < m - a, as over the whole range.
      "cmp %w[s], %w[m_minus_a]\n\t"
      "b.ge 3f\n\t"
      MULMOD_ENTER(1)
      "3:\n\t"
      MULMOD_ENTER(2)
      ".p2align 4\n"  // after a branch: this padding never runs
      MULMOD_ADD_PASS(0, 1) MULMOD_ADD_PASS(1, 2) MULMOD_ADD_PASS(2, 3) MULMOD_ADD_PASS(3, 4)
      MULMOD_ADD_PASS(4, 5) MULMOD_ADD_PASS(5, 6) MULMOD_ADD_PASS(6, 7)
      "17:\n\t"  // the turn's last pass, then the next turn's first comparison
      "add %w[s], %w[s], %w[a]\n\t"
      "subs %w[turns], %w[turns], #1\n\t"
      "b.eq 9f\n\t"
      "cmp %w[s], %w[m_minus_a]\n\t"
      "b.lt 10b\n"  // else on into 20
      MULMOD_SUBTRACT_PASS(0, 1) MULMOD_SUBTRACT_PASS(1, 2) MULMOD_SUBTRACT_PASS(2, 3)
      MULMOD_SUBTRACT_PASS(3, 4) MULMOD_SUBTRACT_PASS(4, 5) MULMOD_SUBTRACT_PASS(5, 6)
      MULMOD_SUBTRACT_PASS(6, 7)
      "27:\n\t"
      "sub %w[s], %w[s], %w[m_minus_a]\n\t"
      "subs %w[turns], %w[turns], #1\n\t"
      "b.eq 9f\n\t"
      "cmp %w[s], %w[m_minus_a]\n\t"
      "b.ge 20b\n\t"
      "b 10b\n"
      "9:"
      : [s] "+r"(s), [turns] "+r"(turns)
      : [skip] "r"(skip), [a] "r"(a), [m_minus_a] "r"(m_minus_a)
      : "cc");
  return s;
}

#undef MULMOD_ENTER
#undef MULMOD_ADD_PASS
#undef MULMOD_SUBTRACT_PASS
