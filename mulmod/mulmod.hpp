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
// Exact for: 0 <= a < m, 1 <= m <= 2^30, any n.
// No overflow: the sum is below m between passes, so below 2m <= 2^31 within
// one; a - m lies in [-m, 0), so the sum less m lies in [-m, m).
// Cost: n passes of one addition and one select.
//
// Each pass depends on the one before, so the loop runs at the speed of what
// one pass carries from s to the next s. Written as "s += a; if (s >= m)
// s -= m;" that is an addition, then a comparison, then a select, in a row.
// Here the sum with m already subtracted, s + (a - m), is formed from s
// alongside s + a, and its sign chooses between the two: s + a >= m exactly
// when s + (a - m) >= 0. The values of s after each pass are the same.
constexpr std::int32_t mul_mod_adding(std::int32_t a, std::int32_t n, std::int32_t m) {
  const std::int32_t a_minus_m = a - m;
  std::int32_t s = 0;
  for (std::int32_t pass = 0; pass < n; ++pass) {
    const std::int32_t reduced = s + a_minus_m;  // s + a, less m
    s = reduced >= 0 ? reduced : s + a;          // s + a, less m once if it reaches m
  }
  return s;
}
