// Inverse of a residue by the extended Euclidean algorithm, and the product
// that verifies it; 32-bit signed arithmetic throughout.
#pragma once

#include <cstdint>

// x in [0, m) with a*x = gcd(a, m) (mod m): the inverse of a modulo m when a
// and m are coprime. When they are not, x is returned all the same, and is no
// inverse. Euclid runs on the remainders (r0, r1), starting from (a, m), and
// follows only the coefficients of a (x0, x1), with x*a = r (mod m) for each
// pair; the coefficient of m is not kept.
// Exact for: 0 <= a <= 2^31 - 1, 1 <= m <= 2^31 - 1.
// No overflow: q*r1 is at most r0, and every coefficient and every q*x1 is at
// most m in magnitude (the last coefficient formed is +-m / gcd(a, m)).
// Cost: O(log m) passes of one division each (the most for consecutive
// Fibonacci numbers), then at most one addition or subtraction of m.
constexpr std::int32_t inverse_mod(std::int32_t a, std::int32_t m) {
  std::int32_t r0 = a;
  std::int32_t r1 = m;
  std::int32_t x0 = 1;
  std::int32_t x1 = 0;
  while (r1 != 0) {
    const std::int32_t q = r0 / r1;
    const std::int32_t r = r0 - q * r1;
    r0 = r1;
    r1 = r;
    const std::int32_t x = x0 - q * x1;
    x0 = x1;
    x1 = x;
  }

  std::int32_t x = x0;
  while (x >= m) {
    x -= m;
  }
  while (x < 0) {
    x += m;
  }
  return x;
}

// a*b brought to at most m by subtracting m while the value is strictly greater
// than m: the remainder a*b mod m, except that a positive multiple of m ends at
// m, not 0. Checks an inverse: for x = inverse_mod(a, m) it gives 1 exactly
// when x is a true inverse (m >= 2).
// Exact for: a, b >= 0, m >= 1 and a*b <= 2^31 - 1.
// Cost: about a*b / m subtractions.
constexpr std::int32_t product_at_most_m(std::int32_t a, std::int32_t b, std::int32_t m) {
  std::int32_t p = a * b;
  while (p > m) {
    p -= m;
  }
  return p;
}
