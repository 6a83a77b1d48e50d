// fibmod's binary powering of Fibonacci pairs against the plain recurrence
// and fast doubling in 64 bits: rows checked at compile time and at run
// time, every n up to some hundreds over small moduli, the borders of the
// range, and random draws.
#include "fibmod.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "tests/compile_time_rows.hpp"

namespace {

constexpr std::int32_t int32_max = INT32_MAX;
constexpr std::int32_t largest_modulus = 26755;

// F(n) mod m by n steps of the recurrence in 64 bits: no pairs, no doubling.
constexpr std::int32_t plain_fibonacci(std::int64_t n, std::int64_t m) {
  std::int64_t f = 0;  // F(k)
  std::int64_t g = 1;  // F(k+1)
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t next = (f + g) % m;
    f = g;
    g = next;
  }
  return static_cast<std::int32_t>(f % m);
}

// F(n) mod m by fast doubling in 64 bits, for n too large for plain_fibonacci:
// (F(k), F(k+1)) -> (F(2k), F(2k+1)); itself checked against it below.
constexpr std::int32_t exact_fibonacci(std::int64_t n, std::int64_t m) {
  std::int64_t f = 0;  // F(k)
  std::int64_t g = 1;  // F(k+1)
  for (int bit = 31; bit >= 0; --bit) {
    const std::int64_t doubled_f = f * ((2 * g - f + m) % m) % m;
    const std::int64_t doubled_g = (f * f + g * g) % m;
    f = doubled_f;
    g = doubled_g;
    if ((n >> bit) & 1) {
      const std::int64_t next = (f + g) % m;
      f = g;
      g = next;
    }
  }
  return static_cast<std::int32_t>(f % m);
}

// A call is a constant expression only if nothing in it overflows. The bound
// m <= 26755 is sufficient: no value formed exceeds 3(m-1)^2 < 2^31. It is not
// tight: for every n below 4096 no value passes 2^31 - 1 for any m up to
// 26886, and the nearest overflow found is at m = 26887, n = 512.
template <std::int32_t n, std::int32_t m>
concept fib_is_exact = requires {
  typename constant<fib_mod_binary(n, m)>;
};
static_assert(fib_is_exact<512, 26886>);
static_assert(!fib_is_exact<512, 26887>);

// The cases, each written once: every row is checked at compile time, where a
// call that overflowed would not compile, and again at run time, where a
// failing row prints its operands.
struct Case {
  std::int32_t n, m, expected;
  constexpr bool holds() const {
    return fib_mod_binary(n, m) == expected;
  }
};
constexpr Case cases[] = {
    {0, 1111, 0},  // the first numbers, 0 to 11
    {1, 1111, 1},
    {2, 1111, 1},
    {3, 1111, 2},
    {4, 1111, 3},
    {5, 1111, 5},
    {6, 1111, 8},
    {7, 1111, 13},
    {8, 1111, 21},
    {9, 1111, 34},
    {10, 1111, 55},
    {11, 1111, 89},
    {50, 1111, 0},                          // F(50) = 12586269025 = 1111 * 11328773
    {50, 100, 25},                          // F(50) ends in 25
    {49, 1111, plain_fibonacci(49, 1111)},  // 110001 in binary: result steps in passes 1, 5, 6
    {0, 1, 0},                              // everything is 0 modulo 1
    {1, 1, 0},                              // F(1) = 1 is 0 modulo 1 too
    {60, 10, 0},                            // the Pisano period of 10 is 60
    {61, 10, 1},                            // F(61) = F(1) mod 10
    {-3, 1111, 0},                          // no pass for n <= 0
    // At the largest modulus, with values spread over [0, m) from the fifth
    // pass on.
    {100, largest_modulus, plain_fibonacci(100, largest_modulus)},
};

static_assert(all_rows_hold<cases>);

TEST(FibModBinary, Cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(fib_mod_binary(c.n, c.m), c.expected) << "F(" << c.n << ") mod " << c.m;
  }
}

constexpr std::int32_t exhaustive_moduli = 60;
constexpr std::int32_t exhaustive_indices = 300;
TEST(FibModBinary, ExhaustiveOverSmallModuli) {
  for (std::int32_t m = 1; m <= exhaustive_moduli; ++m) {
    for (std::int32_t n = 0; n <= exhaustive_indices; ++n) {
      ASSERT_EQ(fib_mod_binary(n, m), plain_fibonacci(n, m)) << "F(" << n << ") mod " << m;
    }
  }
}

// The fast-doubling oracle against the plain one.
TEST(FibModBinary, OracleAgreesWithPlainRecurrence) {
  for (const std::int32_t m : {1, 2, 10, 1111, largest_modulus}) {
    for (std::int32_t n = 0; n <= 3000; ++n) {
      ASSERT_EQ(exact_fibonacci(n, m), plain_fibonacci(n, m)) << "F(" << n << ") mod " << m;
    }
  }
}

// At the largest modulus the values formed come within 200000 of 2^31; n up to
// 2^31 - 1 makes 31 passes.
TEST(FibModBinary, BordersOfTheRange) {
  const std::vector<std::int32_t> exponents = {
      1, 2, 3, 1 << 30, (1 << 30) - 1, int32_max, int32_max - 1, 0x55555555, 1234567890};
  for (const std::int32_t m : {largest_modulus, largest_modulus - 1, 26737, 1111}) {
    for (const std::int32_t n : exponents) {
      EXPECT_EQ(fib_mod_binary(n, m), exact_fibonacci(n, m)) << "F(" << n << ") mod " << m;
    }
  }
}

// Half the draws over the whole range, half with m within a few units of 26755.
TEST(FibModBinary, RandomOperandsAgainstExactArithmetic) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> index(0, int32_max);
  std::uniform_int_distribution<std::int32_t> modulus(1, largest_modulus);
  std::uniform_int_distribution<std::int32_t> near(0, 7);
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t n = index(random);
    const std::int32_t m = i % 2 == 0 ? modulus(random) : largest_modulus - near(random);
    ASSERT_EQ(fib_mod_binary(n, m), exact_fibonacci(n, m)) << "F(" << n << ") mod " << m;
  }
}

}  // namespace
