// Product of two residues modulo m <= 2^30 in 32-bit signed arithmetic: no value
// formed ever reaches 2^31.
#pragma once

#include <cstdint>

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
// Exact for: 0 <= a < m, 1 <= m <= 2^31 - 1, any n. (The plain loop, which
// forms s + a before comparing, needs m <= 2^30.)
// No overflow: m - a lies in (0, m] and a - m in [-m, 0). The sum s is below m
// between passes; a is added only when s < m - a, giving s + a < m, and a - m
// only when s >= m - a, giving s + a - m in [0, m).
// Cost: n passes of one comparison and one addition.
//
// Why this shape (the build files and the benchmarks point here). Each pass
// waits for the one before, so the loop runs at the speed of what a pass
// carries from s to the next s. As an addition and a select (cmov) that is
// two steps. As a branch on s >= m - a, with one addition on each side, it is
// one, as long as the processor predicts the branch: whether pass k subtracts
// depends only on k*a mod m, a rotation pattern, which not every processor
// learns as well (of those measured, AMD family 25 learns mulmod's, and
// family 23 missed it often with one pass to a turn of the loop). Eight
// passes to a turn, each with a branch of its own, give the predictor eight
// branches to learn the pattern by, and leave one loop test per eight passes.
// What that gives on each processor measured, in cycles a pass, is in
// bench/README.md.
//
// What the compilers make of it, as built by CMakeLists.txt (checked in the
// disassembly; bench/README.md has the timings and the processors):
// - GCC keeps the branch, one comparison and one addition a pass, in two
//   columns of eight blocks (the passes that add a, those that add a - m).
//   Knowing mulmod's operands it would also drop the comparison after each
//   addition of a, the next pass being sure to subtract, and merge passes:
//   -fno-thread-jumps -fno-tree-dominator-opts -fno-tree-vrp keep every pass,
//   -fno-if-conversion(2) keep the branch, and every block starts a 32-byte
//   line of its own (-falign-labels=32; packed closer, the same code took up
//   to 1.6 cycles a pass on AMD family 25). The passes that fall through run
//   into the padding before the next block: for 32-bit x86 the assembler is
//   told the Pentium Pro (-Wa,-march=pentiumpro), so that it pads with true
//   no-ops, not with copies of lea %esi, %esi that chain from pass to pass
//   (1.2 cycles a pass on AMD family 25).
// - Clang makes a select of any form of the step, and of the select form
//   below its shortest chain. From Clang 15 on, -mllvm
//   -x86-cmov-converter-force-all turns each select back into a branch, and
//   -mllvm -align-all-blocks=5 gives each block its 32-byte line. Clang 14
//   has no such option and builds eight selects to a turn.
// Either way s takes the plain loop's values, pass by pass.
constexpr std::int32_t mul_mod_adding(std::int32_t a, std::int32_t n, std::int32_t m) {
  const std::int32_t a_minus_m = a - m;
  std::int32_t s = 0;
#if defined(__clang__)
  // The select form: s + (a - m), its sign, the select.
  const auto pass = [&] {
    const std::int32_t reduced = s + a_minus_m;  // s + a, less m
    s = reduced >= 0 ? reduced : s + a;
  };
#else
  const std::int32_t m_minus_a = m - a;
  const auto pass = [&] {
    if (s >= m_minus_a) {  // s + a >= m: add a and subtract m
      s += a_minus_m;
    } else {
      s += a;
    }
  };
#endif
  constexpr std::int32_t passes_per_turn = 8;
  std::int32_t left = n;
  for (; left >= passes_per_turn; left -= passes_per_turn) {
#pragma GCC unroll 8
    for (std::int32_t k = 0; k < passes_per_turn; ++k) {
      pass();
    }
  }
  for (; left > 0; --left) {
    pass();
  }
  return s;
}
