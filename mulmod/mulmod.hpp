// Products of residues modulo m in 32-bit signed arithmetic, no value formed
// ever reaching 2^31: by halving for m <= 2^30, by repeated addition for any
// m up to 2^31 - 1.
#pragma once

#include <cstdint>
#include <type_traits>

// a*b mod m, in [0, m), by halving a: the recursion goes down one level per bit
// of a and rebuilds the product on the way back, doubling for every bit and
// adding b for every 1 bit, each step followed by at most one subtraction of m.
// Exact for: a >= 0, 0 <= b < m, 1 <= m <= 2^30.
// No overflow: a doubled or added-to value is the sum of two values below m,
// so below 2m <= 2^31.
// Cost: one call per bit of a, plus one with a = 0; at most 32 calls.
constexpr std::int32_t mul_mod_halving(std::int32_t a, std::int32_t b, std::int32_t m) {
  if (a == 0 || b == 0) {
    return 0;
  }
  const bool odd = a % 2 == 1;
  const std::int32_t half = odd ? (a - 1) / 2 : a / 2;
  std::int32_t t = 2 * mul_mod_halving(half, b, m);
  if (t >= m) {
    t -= m;
  }
  if (odd) {
    t += b;
    if (t >= m) {
      t -= m;
    }
  }
  return t;
}

// a*n mod m, in [0, m), by n additions of a to a running sum, each followed by
// at most one subtraction of m; 0 when n <= 0.
// Exact for: 0 <= a < m, 1 <= m <= 2^31 - 1, any n.
// No overflow: m - a lies in (0, m]. The sum s is below m between passes; a
// is added only when s < m - a, giving s + a < m, and m - a is subtracted
// only when s >= m - a, giving s + a - m in [0, m).
// Cost: n passes, each one comparison and one addition, as a branch.
constexpr std::int32_t mul_mod_adding_portable(std::int32_t a, std::int32_t n, std::int32_t m) {
  const std::int32_t m_minus_a = m - a;
  std::int32_t s = 0;
  for (std::int32_t pass = 0; pass < n; ++pass) {
    if (s >= m_minus_a) {  // s + a >= m
      s -= m_minus_a;
    } else {
      s += a;
    }
  }
  return s;
}

// The hand-laid passes below run in turns of eight, and the first turn
// enters at pass skip, so that the turns make n = 8 * turns - skip passes
// and the last n mod 8 need no loop of their own. The turns for n passes:
// Exact for: 1 <= n <= 2^31 - 1 (n - 1 never wraps; no sum is formed).
// Cost: one division.
constexpr std::int32_t adding_turns(std::int32_t n) {
  return (n - 1) / 8 + 1;
}

// The passes that the first turn skips, in [0, 8): 8 * adding_turns(n) - n.
// Exact for: 1 <= n <= 2^31 - 1.
// Cost: one remainder.
constexpr std::int32_t adding_skip(std::int32_t n) {
  return 7 - (n - 1) % 8;
}

// Why a second form: each pass waits for the one before, so the loop runs at
// the speed of what a pass carries from s to the next s. With the comparison
// as a predicted branch that is the addition alone; as a select (cmov, csel)
// it is two steps. Left to themselves, compilers make the select, merge passes
// where they know the operands, or pack the branches so tight that they slow
// each other. So for x86, 64- and 32-bit ARM, 64-bit RISC-V, 64-bit POWER, IBM
// Z, MIPS and LoongArch the passes are laid out by hand, each machine's in a
// file of its own, all under one name: mul_mod_adding_asm. Elsewhere the C++
// passes are the compiler's own.
// This is the one place that decides which assembly a build has: it defines
// MULMOD_ASM where there is some, and MULMOD_ASM_ with the passes' name (the
// file's, in capitals), which the tests read.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MULMOD_ASM_X86 1
#define MULMOD_ASM_FILE "mulmod_adding_x86.hpp"
#elif defined(__GNUC__) && defined(__aarch64__)
#define MULMOD_ASM_AARCH64 1
#define MULMOD_ASM_FILE "mulmod_adding_aarch64.hpp"
#elif defined(__GNUC__) && defined(__arm__) && (defined(__thumb2__) || !defined(__thumb__))
// ARM code (ARMv5TE and later) or Thumb-2; not the 16-bit Thumb of earlier
// processors.
#define MULMOD_ASM_ARM 1
#define MULMOD_ASM_FILE "mulmod_adding_arm.hpp"
#elif defined(__GNUC__) && defined(__riscv) && __riscv_xlen == 64
#define MULMOD_ASM_RISCV64 1
#define MULMOD_ASM_FILE "mulmod_adding_riscv64.hpp"
#elif defined(__GNUC__) && defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
#define MULMOD_ASM_POWER 1
#define MULMOD_ASM_FILE "mulmod_adding_power.hpp"
#elif defined(__GNUC__) && defined(__s390x__)
#define MULMOD_ASM_S390X 1
#define MULMOD_ASM_FILE "mulmod_adding_s390x.hpp"
#elif defined(__GNUC__) && defined(__mips__)
#define MULMOD_ASM_MIPS 1
#define MULMOD_ASM_FILE "mulmod_adding_mips.hpp"
#elif defined(__GNUC__) && defined(__loongarch64)
#define MULMOD_ASM_LOONGARCH64 1
#define MULMOD_ASM_FILE "mulmod_adding_loongarch64.hpp"
#endif
#if defined(MULMOD_ASM_FILE)
#define MULMOD_ASM 1
#include MULMOD_ASM_FILE
#endif

// mul_mod_adding_portable's result, by the assembly passes where there are
// some (at run time), else by the C++ ones. A function of its own, never
// inlined: the program calls this code, whose machine code
// tests/mulmod_loop/mulmod_loop_shape.py reads (and fails, should a compiler still make a
// copy specialised to the program's operands).
[[gnu::noinline]] constexpr std::int32_t mul_mod_adding(std::int32_t a, std::int32_t n,
                                                        std::int32_t m) {
#if defined(MULMOD_ASM)
  if (!std::is_constant_evaluated()) {
    return mul_mod_adding_asm(a, n, m);
  }
#endif
  return mul_mod_adding_portable(a, n, m);
}
