// Fibonacci numbers modulo m <= 26755 by binary powering of pairs of
// consecutive Fibonacci numbers; 32-bit signed arithmetic throughout.
#pragma once

#include <cstdint>

// F(n) mod m, with F(0) = 0 and F(1) = 1. The power pair (B, A) = (F(j),
// F(j-1)) starts at j = 1 and doubles j every pass; the result pair (R, P) =
// (F(s), F(s-1)) starts at s = 0 (F(-1) = 1) and grows s by j on every pass
// whose bit of n is 1, so that s = n at the end. Both rest on
//   F(s+j)   = F(s)F(j) + F(s)F(j-1) + F(s-1)F(j),
//   F(s+j-1) = F(s)F(j) + F(s-1)F(j-1).
// Every value is brought below m by repeated subtraction.
// Exact for: n >= 0, 1 <= m <= 26755. For n < 0 no pass is made and the
// result is 0.
// No overflow: every pair value is below m, so no value formed exceeds
// 3(m-1)^2 = 2147329548 < 2^31 for m = 26755. The bound is sufficient, not
// tight (the nearest overflow past it: in the tests).
// Cost: one pass per bit of n, each of at most 9 multiplications and 4
// reductions of fewer than 3m subtractions.
constexpr std::int32_t fib_mod_binary(std::int32_t n, std::int32_t m) {
  std::int32_t b = 1;  // F(j)
  std::int32_t a = 0;  // F(j-1)
  std::int32_t r = 0;  // F(s)
  std::int32_t p = 1;  // F(s-1)
  for (std::int32_t k = n; k > 0; k = k / 2) {
    if (k % 2 == 1) {  // s += j, with the pair from before this pass's squaring
      std::int32_t next_p = a * p + r * b;
      std::int32_t next_r = r * a + p * b + r * b;
      while (next_p >= m) {
        next_p -= m;
      }
      while (next_r >= m) {
        next_r -= m;
      }
      r = next_r;
      p = next_p;
    }
    // j += j
    std::int32_t next_a = a * a + b * b;
    std::int32_t next_b = b * (b + 2 * a);
    while (next_a >= m) {
      next_a -= m;
    }
    while (next_b >= m) {
      next_b -= m;
    }
    b = next_b;
    a = next_a;
  }
  return r;
}
