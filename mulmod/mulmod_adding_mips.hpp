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
//   mips64r2   4.69   (Clang 19's loop: 6.00)
// In that model a branch takes two cycles and any other instruction one, so
// that no pass of a step, a comparison and a branch costs less than four.
//
// Layout: eight passes per turn, in two columns: one for the passes that add
// a, one for those that subtract m - a. Every branch has a delay slot, the
// instruction after it, which runs whether or not the branch is taken. Each
// pass's step stands in the delay slot of its own branch, so that no slot
// holds a no-op: a pass is its comparison, its branch and its step, three
// instructions, of which only the step carries s to the next pass. So the
// comparison reads s before the step, and compares it with what gives the
// next pass's choice: s + a >= m - a where s >= m - 2a, and s - (m - a) >=
// m - a where s >= 2(m - a). That second bound may pass 2^31 - 1; s never
// does, so it stands as 2^31 - 1 there. The turn's count is stepped once, in
// the delay slot of its own branch, after the last pass of either column. A
// call with n % 8 = r > 0 enters its first turn at pass 8 - r, so that the
// last n % 8 passes need no loop of their own; that pass compares s = 0 with
// m - a, as any pass does, before the loop.
#pragma once

#include <cstdint>

// Pass k of a column (label 1k adds, 2k subtracts): the comparison for pass
// k + 1, a branch to the other column when that pass needs it, and pass k's
// step in the branch's delay slot.
#define MULMOD_ADD_PASS(k, next)        \
  "1" #k                                \
  ":\n\t"                               \
  "slt %[less], %[s], %[after_add]\n\t" \
  "beqz %[less], 2" #next               \
  "f\n\t"                               \
  "addu %[s], %[s], %[a]\n"
#define MULMOD_SUBTRACT_PASS(k, next)        \
  "2" #k                                     \
  ":\n\t"                                    \
  "slt %[less], %[s], %[after_subtract]\n\t" \
  "bnez %[less], 1" #next                    \
  "b\n\t"                                    \
  "subu %[s], %[s], %[m_minus_a]\n"
// Before the loop: the first pass is pass k of column c where skip is k.
#define MULMOD_ENTER(c, k)       \
  "addiu %[less], %[skip], -" #k \
  "\n\t"                         \
  "beqz %[less], " #c #k         \
  "f\n\t"                        \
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
  // The bounds of the comparisons: m - 2a > -m, and 2(m - a) held within 32
  // bits (where a is not below m, m - a is not above 0).
  const std::int32_t after_add = m_minus_a - a;
  const std::int32_t after_subtract = m_minus_a > INT32_MAX / 2   ? INT32_MAX
                                      : m_minus_a < INT32_MIN / 2 ? INT32_MIN
                                                                  : 2 * m_minus_a;
  std::int32_t s = 0;
  std::int32_t turns_left = (n - 1) / 8;  // after the first
  const std::int32_t skip = 7 - (n - 1) % 8;
  std::int32_t less;
  asm volatile(
      ".set push\n\t"
      ".set noreorder\n\t"
      ".set nomacro\n\t"
      "bgtz %[m_minus_a], 3f\n\t"  // the first pass compares s = 0 with m - a too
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
      MULMOD_ADD_PASS(7, 8)
      "bnez %[turns_left], 10b\n\t"  // the turn ends in the adding column
      "addiu %[turns_left], %[turns_left], -1\n\t"
      "b 9f\n\t"
      "nop\n"
      "28:\n\t"  // the turn ends in the subtracting one
      "beqz %[turns_left], 9f\n\t"
      "addiu %[turns_left], %[turns_left], -1\n"
      MULMOD_SUBTRACT_PASS(0, 1) MULMOD_SUBTRACT_PASS(1, 2) MULMOD_SUBTRACT_PASS(2, 3)
      MULMOD_SUBTRACT_PASS(3, 4) MULMOD_SUBTRACT_PASS(4, 5) MULMOD_SUBTRACT_PASS(5, 6)
      MULMOD_SUBTRACT_PASS(6, 7)
      "27:\n\t"
      "slt %[less], %[s], %[after_subtract]\n\t"
      "beqz %[less], 28b\n\t"
      "subu %[s], %[s], %[m_minus_a]\n\t"
      "bnez %[turns_left], 10b\n\t"
      "addiu %[turns_left], %[turns_left], -1\n"
      "9:\n\t"
      ".set pop"
      : [s] "+r"(s), [turns_left] "+r"(turns_left), [less] "=&r"(less)
      : [a] "r"(a), [m_minus_a] "r"(m_minus_a), [after_add] "r"(after_add),
        [after_subtract] "r"(after_subtract), [skip] "r"(skip));
  return s;
}

#undef MULMOD_ADD_PASS
#undef MULMOD_SUBTRACT_PASS
#undef MULMOD_ENTER
