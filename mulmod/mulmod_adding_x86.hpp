// mul_mod_adding's passes in x86 assembly, for compilers that take GNU-style
// inline assembly (GCC, Clang, mingw), in 32- and 64-bit code, with GNU as or
// Clang's own assembler. The same passes as mul_mod_adding_portable in
// mulmod.hpp, which states them; this file only lays them out, so that a pass
// costs its addition alone.
//
// Cost per pass, in cycles, measured against a floor of one addition per pass
// (bench/README.md, from bench/time_mulmod.py):
//   AMD Zen 5 (family 26, model 2)   about 1.1 by build, 32- and 64-bit
//                                    (the compilers' select loop: 2.0)
//
// Layout: eight passes per turn, in two columns of 32-byte blocks: one column
// for the passes that add a, one for those that subtract m - a. A block holds
// its pass's step (2 bytes), the next pass's comparison (2) and a branch to
// the other column when that pass needs it (6), then 22 bytes of padding that
// run as two no-ops. The padding is written out byte by byte: left to the
// assembler, 32-bit code is padded with 22 one-byte no-ops (Clang) or with
// copies of lea %esi, %esi that chain from pass to pass (GNU as). Every size
// is fixed: the branches take their long form ({disp32}) and the operands are
// legacy registers, which need no REX prefix in 64-bit code.
//
// The first turn is entered at pass skip, by a chain of conditional branches
// before the turn, so that the turns make n = 8 * turns - skip passes. The
// last n mod 8 passes thus need no loop of their own.
#pragma once

#include <cstdint>

// Padding that runs as one no-op: nopw %cs:0(%eax,%eax) with two operand-size
// prefixes (11 bytes), nopl 0(%eax,%eax) with a 32-bit (8) or an 8-bit (5)
// displacement. The same bytes in 32- and 64-bit code.
#define MULMOD_NOP11 ".byte 0x66, 0x66, 0x2e, 0x0f, 0x1f, 0x84, 0, 0, 0, 0, 0\n\t"
#define MULMOD_NOP8 ".byte 0x0f, 0x1f, 0x84, 0, 0, 0, 0, 0\n\t"
#define MULMOD_NOP5 ".byte 0x0f, 0x1f, 0x44, 0, 0\n\t"
// Pass k of a column (label 1k adds, 2k subtracts), ending in the comparison
// for pass k + 1 and a branch to the other column when that pass needs it:
// 10 bytes of code, 22 of padding.
#define MULMOD_ADD_PASS(k, next) \
  "1" #k                         \
  ":\n\t"                        \
  "addl %[a], %[s]\n\t"          \
  "cmpl %[m_minus_a], %[s]\n\t"  \
  "%{disp32%} jge 2" #next "f\n\t" MULMOD_NOP11 MULMOD_NOP11 ".p2align 5\n"
#define MULMOD_SUBTRACT_PASS(k, next) \
  "2" #k                              \
  ":\n\t"                             \
  "subl %[m_minus_a], %[s]\n\t"       \
  "cmpl %[m_minus_a], %[s]\n\t"       \
  "%{disp32%} jl 1" #next "b\n\t" MULMOD_NOP11 MULMOD_NOP11 ".p2align 5\n"
// (The .p2align after each block's padding adds nothing while the block is
// 32 bytes; should an assembler ever encode one longer, it keeps the layout,
// and tests/mulmod_loop/mulmod_loop_shape.py sees the padding that then runs.)

// The branches into pass skip of a column (1 adds, 2 subtracts).
#define MULMOD_ENTER(column) \
  "cmpl $1, %[skip]\n\t"     \
  "jb " #column              \
  "0f\n\t"                   \
  "je " #column              \
  "1f\n\t"                   \
  "cmpl $3, %[skip]\n\t"     \
  "jb " #column              \
  "2f\n\t"                   \
  "je " #column              \
  "3f\n\t"                   \
  "cmpl $5, %[skip]\n\t"     \
  "jb " #column              \
  "4f\n\t"                   \
  "je " #column              \
  "5f\n\t"                   \
  "cmpl $6, %[skip]\n\t"     \
  "je " #column              \
  "6f\n\t"                   \
  "jmp " #column "7f\n\t"

// a*n mod m as mul_mod_adding_portable computes it, over the same range.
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
  // Volatile, so that the assembly stays below the test of n, which its
  // counts rely on: hoisted above it, n = -2 would make some 2^32 passes.
  asm volatile(
      // The first pass adds where s = 0 < m - a, as over the whole range.
      "cmpl %[m_minus_a], %[s]\n\t"
      "jge 3f\n\t"
      MULMOD_ENTER(1)
      "3:\n\t"
      MULMOD_ENTER(2)
      ".p2align 5\n"  // after a jump: this padding never runs
      MULMOD_ADD_PASS(0, 1) MULMOD_ADD_PASS(1, 2) MULMOD_ADD_PASS(2, 3) MULMOD_ADD_PASS(3, 4)
      MULMOD_ADD_PASS(4, 5) MULMOD_ADD_PASS(5, 6) MULMOD_ADD_PASS(6, 7)
      "17:\n\t"  // the turn's last pass, then the next turn's first comparison: 19 bytes
      "addl %[a], %[s]\n\t"
      "subl $1, %[turns]\n\t"
      "%{disp32%} jz 9f\n\t"
      "cmpl %[m_minus_a], %[s]\n\t"
      "%{disp32%} jl 10b\n\t"  // else on into 20
      MULMOD_NOP8 MULMOD_NOP5 ".p2align 5\n"
      MULMOD_SUBTRACT_PASS(0, 1) MULMOD_SUBTRACT_PASS(1, 2) MULMOD_SUBTRACT_PASS(2, 3)
      MULMOD_SUBTRACT_PASS(3, 4) MULMOD_SUBTRACT_PASS(4, 5) MULMOD_SUBTRACT_PASS(5, 6)
      MULMOD_SUBTRACT_PASS(6, 7)
      "27:\n\t"
      "subl %[m_minus_a], %[s]\n\t"
      "subl $1, %[turns]\n\t"
      "%{disp32%} jz 9f\n\t"
      "cmpl %[m_minus_a], %[s]\n\t"
      "%{disp32%} jge 20b\n\t"
      "jmp 10b\n"
      "9:"
      : [s] "+a"(s), [turns] "+c"(turns)
      : [skip] "d"(skip), [a] "S"(a), [m_minus_a] "D"(m_minus_a)
      : "cc");
  return s;
}

#undef MULMOD_NOP11
#undef MULMOD_NOP8
#undef MULMOD_NOP5
#undef MULMOD_ENTER
#undef MULMOD_ADD_PASS
#undef MULMOD_SUBTRACT_PASS
