// Power of a residue modulo m <= 46341, walking the exponent's bits from the
// most significant end; 32-bit signed arithmetic throughout.
#pragma once

#include <cstdint>

// base^exp mod m. The bits of exp are first stored in a buffer, least
// significant first; r starts as base (the top bit, always 1) and, for every
// lower bit from the top down, is squared and, for a 1 bit, multiplied by base.
// After each product r is brought below m by repeated subtraction.
// Exact for: exp >= 1, 0 <= base < m, 1 <= m <= 46341.
// No overflow: both factors of every product are below m, and
// 46340^2 = 2147395600 < 2^31.
// An exp of 1 (or below 1) gives base back as passed, with no reduction.
// Cost: one squaring per bit of exp below the top one and one multiplication
// per such 1 bit; each squaring is followed by fewer than m subtractions, each
// multiplication by fewer than base.
constexpr std::int32_t pow_mod_ltr(std::int32_t base, std::int32_t exp, std::int32_t m) {
  std::int32_t bits[31] = {};  // every bit of a positive 32-bit exponent
  std::int32_t k = 0;
  while (exp > 0) {
    bits[k] = exp % 2;
    exp = exp / 2;
    ++k;
  }

  std::int32_t r = base;
  for (std::int32_t i = k - 2; i >= 0; --i) {
    r = r * r;
    while (r >= m) {
      r -= m;
    }
    if (bits[i] == 1) {
      r = r * base;
      while (r >= m) {
        r -= m;
      }
    }
  }
  return r;
}
