// mul_mod_adding's passes in LoongArch64 assembly (the base integer
// instructions of LA64), for compilers that take GNU-style inline assembly
// (GCC, Clang). The same passes as mul_mod_adding_portable in mulmod.hpp,
// which states them; this file only lays them out, so that a pass costs its
// addition alone.
//
// Cost per pass, in cycles: not measured (no LoongArch processor has been at
// hand) and not modelled (no LLVM release has an llvm-mca model of a
// LoongArch core). Reasoned: a pass is one add.w or sub.w, on which the next
// pass depends, and a branch that is predicted; Loongson documents a latency
// of one cycle for the integer ALU operations of the LA464 and LA664 cores
// (the 3A5000 and 3A6000 manuals), so a pass should cost about 1 cycle.
//
// Layout: eight passes per turn, in two columns: one for the passes that add
// a, one for those that subtract m - a. A pass is its step and a branch that
// compares s with m - a (blt, bge: two registers, signed), to the other
// column when the next pass needs it: two instructions, of which only the
// step carries s to the next pass. The 32-bit steps (add.w, sub.w) leave s
// sign-extended, as the 64-bit comparisons of the branches need; the values
// given come sign-extended first (addi.w with 0), since an "r" operand's
// upper half is the compiler's to leave as it likes.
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
  "add.w %[s], %[s], %[a]\n\t"   \
  "bge %[s], %[m_minus_a], 2" #next "f\n"
#define MULMOD_SUBTRACT_PASS(k, next)  \
  "2" #k                               \
  ":\n\t"                              \
  "sub.w %[s], %[s], %[m_minus_a]\n\t" \
  "blt %[s], %[m_minus_a], 1" #next "b\n"

// The branches into pass skip of a column (1 adds, 2 subtracts); they
// count skip down.
#define MULMOD_ENTER(column)        \
  "beqz %[skip], " #column          \
  "0f\n\t"                          \
  "addi.w %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column          \
  "1f\n\t"                          \
  "addi.w %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column          \
  "2f\n\t"                          \
  "addi.w %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column          \
  "3f\n\t"                          \
  "addi.w %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column          \
  "4f\n\t"                          \
  "addi.w %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column          \
  "5f\n\t"                          \
  "addi.w %[skip], %[skip], -1\n\t" \
  "beqz %[skip], " #column          \
  "6f\n\t"                          \
  "b " #column "7f\n\t"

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
  std::int32_t turns = adding_turns(n);
  std::int32_t skip = adding_skip(n);
  asm volatile(
      "addi.w %[s], %[s], 0\n\t"
      "addi.w %[m_minus_a], %[m_minus_a], 0\n\t"
      "addi.w %[turns], %[turns], 0\n\t"
      "addi.w %[skip], %[skip], 0\n\t"
      // The first pass adds where s = 0 < m - a, as over the whole range.
      "bge %[s], %[m_minus_a], 3f\n\t"
      MULMOD_ENTER(1)
      "3:\n\t"
      MULMOD_ENTER(2)
      ".p2align 4\n"  // after a jump: this padding never runs
      MULMOD_ADD_PASS(0, 1) MULMOD_ADD_PASS(1, 2) MULMOD_ADD_PASS(2, 3) MULMOD_ADD_PASS(3, 4)
      MULMOD_ADD_PASS(4, 5) MULMOD_ADD_PASS(5, 6) MULMOD_ADD_PASS(6, 7)
      "17:\n\t"  // the turn's last pass, then the next turn's first comparison
      "add.w %[s], %[s], %[a]\n\t"
      "addi.w %[turns], %[turns], -1\n\t"
      "beqz %[turns], 9f\n\t"
      "blt %[s], %[m_minus_a], 10b\n"  // else on into 20
      MULMOD_SUBTRACT_PASS(0, 1) MULMOD_SUBTRACT_PASS(1, 2) MULMOD_SUBTRACT_PASS(2, 3)
      MULMOD_SUBTRACT_PASS(3, 4) MULMOD_SUBTRACT_PASS(4, 5) MULMOD_SUBTRACT_PASS(5, 6)
      MULMOD_SUBTRACT_PASS(6, 7)
      "27:\n\t"
      "sub.w %[s], %[s], %[m_minus_a]\n\t"
      "addi.w %[turns], %[turns], -1\n\t"
      "beqz %[turns], 9f\n\t"
      "bge %[s], %[m_minus_a], 20b\n\t"
      "b 10b\n"
      "9:"
      : [s] "+r"(s), [turns] "+r"(turns), [skip] "+r"(skip), [m_minus_a] "+r"(m_minus_a)
      : [a] "r"(a));
  return s;
}

#undef MULMOD_ENTER
#undef MULMOD_ADD_PASS
#undef MULMOD_SUBTRACT_PASS
