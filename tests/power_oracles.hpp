// base^exp mod m in exact 64-bit arithmetic, for the tests of the two power
// programs. A power of no factor (exp <= 0) is what the routine under test
// makes it: Empty::reduced gives 1 % m (0 for m = 1), Empty::one gives 1.
#pragma once

#include <cstdint>

namespace oracle {

enum class Empty { reduced, one };

template <Empty empty>
constexpr std::int64_t empty_product(std::int64_t m) {
  return empty == Empty::reduced ? 1 % m : 1;
}

// By exp multiplications, each reduced by the remainder: no bits, no
// squaring, no repeated subtraction.
template <Empty empty>
constexpr std::int32_t plain_power(std::int64_t base, std::int64_t exp, std::int64_t m) {
  std::int64_t result = empty_product<empty>(m);
  for (std::int64_t pass = 0; pass < exp; ++pass) {
    result = result * base % m;
  }
  return static_cast<std::int32_t>(result);
}

// By square-and-multiply, for exponents too large for plain_power; each test
// checks it against plain_power.
template <Empty empty>
constexpr std::int32_t exact_power(std::int64_t base, std::int64_t exp, std::int64_t m) {
  std::int64_t result = empty_product<empty>(m);
  base %= m;
  for (; exp > 0; exp /= 2) {
    if (exp % 2 == 1) {
      result = result * base % m;
    }
    base = base * base % m;
  }
  return static_cast<std::int32_t>(result);
}

}  // namespace oracle
