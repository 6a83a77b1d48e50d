// Power of a residue modulo m <= 46341, consuming the exponent's bits from the
// least significant end, and the same power by repeated multiplication; 32-bit
// signed arithmetic throughout.
#pragma once

#include <cstdint>

// base^exp mod m; 1 when exp <= 0. For each bit of exp from the bottom: a 1
// bit multiplies r by base, then base is squared. After each product the value
// is brought below m by repeated subtraction. base itself is reduced only after
// its first squaring.
// Exact for: 0 <= base <= 46340, 1 <= m <= 46341, any exp.
// No overflow: the first product into r is base itself and the first square is
// at most 46340^2 = 2147395600 < 2^31; after that both factors of every product
// are below m <= 46341. The bound on base is tight; the one on m is sufficient
// (the nearest overflow past it: in the tests). Past it the first to overflow
// is the squaring that follows the last bit of exp, a square whose value is
// never used: the loop squares base once more than any product needs.
// Cost: one squaring per bit of exp, one multiplication per 1 bit. Each is
// followed by fewer than m subtractions, except the first squaring of a base
// not below m, which takes about base^2 / m.
constexpr std::int32_t pow_mod_rtl(std::int32_t base, std::int32_t exp, std::int32_t m) {
  std::int32_t r = 1;
  while (exp > 0) {
    if (exp % 2 == 1) {
      r = r * base;
      while (r >= m) {
        r -= m;
      }
    }
    base = base * base;
    while (base >= m) {
      base -= m;
    }
    exp = exp / 2;
  }
  return r;
}

// base^exp mod m by exp multiplications of a running value, starting at 1, by
// base, each followed by repeated subtraction of m; 1 when exp <= 0.
// Exact for: base >= 0, m >= 1 and max(1, m - 1) * base <= 2^31 - 1 (so every
// 0 <= base <= 46340 with 1 <= m <= 46341), any exp.
// No overflow: the running value is 1 or below m before each product, so the
// product is at most max(1, m - 1) * base.
// Cost: exp multiplications, each followed by fewer than base subtractions.
constexpr std::int32_t pow_mod_repeated(std::int32_t base, std::int32_t exp, std::int32_t m) {
  std::int32_t n = 1;
  for (std::int32_t pass = 0; pass < exp; ++pass) {
    n = n * base;
    while (n >= m) {
      n -= m;
    }
  }
  return n;
}
