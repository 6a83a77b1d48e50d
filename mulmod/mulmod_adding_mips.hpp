// mul_mod_adding's passes in MIPS assembly, for compilers that take GNU-style
// inline assembly (GCC, Clang). One source serves 64-bit MIPS (n64, as
// Debian's mips64el) and 32-bit MIPS (o32, as Debian's mipsel): it uses only
// 32-bit instructions of MIPS II, which MIPS64 runs on registers that hold
// 32-bit values sign-extended. The same passes as mul_mod_adding_portable in
// mulmod.hpp, which states them; this file only lays them out, so that a
// pass costs its addition alone.
//
// Cost per pass, in cycles: not measured (no MIPS processor has been at
// hand), but estimated by llvm-mca 19's models from the built code
// (bench/README.md, from bench/mca_mulmod.py). LLVM 19 models no MIPS core
// but the P5600, which cannot read these branches; the estimate is of its
// generic in-order model of MIPS64r2, on the run of both columns and the
// turn's count.
//   mips64r2   3.50   (Clang 19's loop: 6.00)
// That model issues one instruction per cycle, a nop in a delay slot too, so
// that a pass of three instructions costs three cycles; the turn's count and
// the way between the columns add half a cycle per pass.
//
// Layout: eight passes per turn, in two columns: one for the passes that add
// a, one for those that subtract m - a. The register that the steps write
// holds t = s - (m - a) in place of s, so that the choice of a pass, s >= m -
// a, is t >= 0: a branch on the sign of t, with no comparison before it. An
// adding pass is t += a, a subtracting one t -= m - a; t starts at a - m, and
// the result is t + (m - a), formed once after the loop. A pass is its step
// and a branch to the other column when the next pass needs it. Every branch
// has a delay slot, the instruction after it, which runs whether or not the
// branch is taken; a pass's slot holds a nop, as the next step depends on the
// branch. The turn's count is stepped once, in the last pass of either
// column, and tested before that pass's branch. A call with n % 8 = r > 0
// enters its first turn at pass 8 - r, so that the last n % 8 passes need no
// loop of their own; the column of that pass is the sign of t as it starts,
// tested before the loop.
#pragma once

#include <cstdint>

// Pass k of a column (label 1k adds, 2k subtracts): pass k's step, then a
// branch to the other column when pass k + 1 needs it, with a nop in its
// delay slot.
#define MULMOD_ADD_PASS(k, next) \
  "1" #k                         \
  ":\n\t"                        \
  "addu %[t], %[t], %[a]\n\t"    \
  "bgez %[t], 2" #next           \
  "f\n\t"                        \
  "nop\n"
#define MULMOD_SUBTRACT_PASS(k, next) \
  "2" #k                              \
  ":\n\t"                             \
  "subu %[t], %[t], %[m_minus_a]\n\t" \
  "bltz %[t], 1" #next                \
  "b\n\t"                             \
  "nop\n"
// Before the loop: the first pass is pass k of column c where skip is k.
#define MULMOD_ENTER(c, k)           \
  "addiu %[distance], %[skip], -" #k \
  "\n\t"                             \
  "beqz %[distance], " #c #k         \
  "f\n\t"                            \
  "nop\n\t"

// a*n mod m as mul_mod_adding_portable computes it, over the same range.
// The assembly is volatile, so that it stays below the test of n, which its
// counts rely on: hoisted above it, n = -2 would make some 2^29 turns.
[[gnu::always_inline]] inline std::int32_t mul_mod_adding_asm(std::int32_t a, std::int32_t n,
                                                              std::int32_t m) {
  if (n <= 0) {
    return 0;
  }
  const std::int32_t m_minus_a = m - a;
  // t stays in [a - m, a), within (-m, m): no step or sum leaves 32 bits.
  std::int32_t t = a - m;
  std::int32_t turns = adding_turns(n);
  const std::int32_t skip = adding_skip(n);
  std::int32_t distance;
  asm volatile(
      ".set push\n\t"
      ".set noreorder\n\t"
      ".set nomacro\n\t"
      "bltz %[t], 3f\n\t"  // s = 0 < m - a: the first pass adds
      "nop\n\t"
      MULMOD_ENTER(2, 1) MULMOD_ENTER(2, 2) MULMOD_ENTER(2, 3) MULMOD_ENTER(2, 4)
      MULMOD_ENTER(2, 5) MULMOD_ENTER(2, 6) MULMOD_ENTER(2, 7)
      "b 20f\n\t"
      "nop\n"
      "3:\n\t"
      MULMOD_ENTER(1, 1) MULMOD_ENTER(1, 2) MULMOD_ENTER(1, 3) MULMOD_ENTER(1, 4)
      MULMOD_ENTER(1, 5) MULMOD_ENTER(1, 6) MULMOD_ENTER(1, 7)  // else on into pass 0
      MULMOD_ADD_PASS(0, 1) MULMOD_ADD_PASS(1, 2) MULMOD_ADD_PASS(2, 3) MULMOD_ADD_PASS(3, 4)
      MULMOD_ADD_PASS(4, 5) MULMOD_ADD_PASS(5, 6) MULMOD_ADD_PASS(6, 7)
      "17:\n\t"  // the turn's last pass, its count, then the next turn's first branch
      "addu %[t], %[t], %[a]\n\t"
      "addiu %[turns], %[turns], -1\n\t"
      "beqz %[turns], 9f\n\t"
      "nop\n\t"
      "bltz %[t], 10b\n\t"
      "nop\n"  // else on into 20
      MULMOD_SUBTRACT_PASS(0, 1) MULMOD_SUBTRACT_PASS(1, 2) MULMOD_SUBTRACT_PASS(2, 3)
      MULMOD_SUBTRACT_PASS(3, 4) MULMOD_SUBTRACT_PASS(4, 5) MULMOD_SUBTRACT_PASS(5, 6)
      MULMOD_SUBTRACT_PASS(6, 7)
      "27:\n\t"
      "subu %[t], %[t], %[m_minus_a]\n\t"
      "addiu %[turns], %[turns], -1\n\t"
      "beqz %[turns], 9f\n\t"
      "nop\n\t"
      "bgez %[t], 20b\n\t"
      "nop\n\t"
      "b 10b\n\t"
      "nop\n"
      "9:\n\t"
      ".set pop"
      : [t] "+r"(t), [turns] "+r"(turns), [distance] "=&r"(distance)
      : [a] "r"(a), [m_minus_a] "r"(m_minus_a), [skip] "r"(skip));
  return t + m_minus_a;
}

#undef MULMOD_ADD_PASS
#undef MULMOD_SUBTRACT_PASS
#undef MULMOD_ENTER
