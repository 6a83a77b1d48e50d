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
// Why a branch: each pass waits for the one before, so the loop runs at the
// speed of what a pass carries from s to the next s. As an addition and a
// select (cmov) that is two steps; as a predicted branch on s >= m - a, with
// one addition on each side, it is one (whether pass k subtracts depends only
// on k*a mod m, a rotation pattern the predictor learns). GCC keeps the branch
// where it knows the operands, as in mulmod, and may make a select of it
// where it does not: -fno-if-conversion -fno-if-conversion2 keep it there too.
// Clang makes a select of any form of the step, and of this one its shortest
// chain; from Clang 15 on, -mllvm -x86-cmov-converter-force-all turns that
// select back into a branch (CMakeLists.txt). Either way s takes the plain
// loop's values, pass by pass.
constexpr std::int32_t mul_mod_adding(std::int32_t a, std::int32_t n, std::int32_t m) {
  const std::int32_t a_minus_m = a - m;
  std::int32_t s = 0;
#if defined(__clang__)
  // The select form: s + (a - m), its sign, the select.
  for (std::int32_t pass = 0; pass < n; ++pass) {
    const std::int32_t reduced = s + a_minus_m;  // s + a, less m
    s = reduced >= 0 ? reduced : s + a;
  }
#else
  const std::int32_t m_minus_a = m - a;
  for (std::int32_t pass = 0; pass < n; ++pass) {
    if (s >= m_minus_a) {  // s + a >= m: add a and subtract m
      s += a_minus_m;
    } else {
      s += a;
    }
  }
#endif
  return s;
}
