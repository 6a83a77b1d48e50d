#include "powmod_rtl.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::int32_t int32_max = INT32_MAX;
constexpr std::int32_t largest_base = 46340;
constexpr std::int32_t largest_modulus = 46341;

// Compile-time checks: a constant evaluation that overflowed would not compile.
static_assert(pow_mod_rtl(999, 179, 1763) == 1219);
static_assert(pow_mod_repeated(999, 179, 1763) == 1219);
static_assert(pow_mod_rtl(10, 3, 7) == 6);
static_assert(pow_mod_rtl(3, 6, 7) == 1);
static_assert(pow_mod_rtl(largest_base, int32_max, largest_modulus) == largest_base);

// base^exp mod m by square-and-multiply in 64 bits; 1 when exp <= 0.
std::int32_t exact_power(std::int64_t base, std::int64_t exp, std::int64_t m) {
  std::int64_t result = 1;
  base %= m;
  for (; exp > 0; exp /= 2) {
    if (exp % 2 == 1) {
      result = result * base % m;
    }
    base = base * base % m;
  }
  return static_cast<std::int32_t>(result);
}

struct Case {
  std::int32_t base, exp, m, expected;
};

TEST(PowModRtl, EdgeCases) {
  const std::vector<Case> cases = {
      {10, 3, 7, 6},
      {3, 6, 7, 1},
      {999, 179, 1763, 1219},
      {5, 0, 7, 1},                            // exp = 0
      {5, -4, 7, 1},                           // exp below 0
      {0, 0, 7, 1},                            // 0^0
      {5, 0, 1, 1},                            // exp = 0 gives 1 even for m = 1
      {12, 1, 7, 5},                           // exp = 1: the base reduced by m
      {0, 1, 1, 0},                            // smallest modulus
      {largest_base, 1, 3, largest_base % 3},  // unreduced base, one multiplication into r
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pow_mod_rtl(c.base, c.exp, c.m), c.expected)
        << c.base << "^" << c.exp << " mod " << c.m;
  }
}

// Every base up to 3m for every small modulus (the base need not be below m),
// over the exponents 0 to 130; both methods against exact arithmetic.
TEST(PowModRtl, ExhaustiveOverSmallModuli) {
  for (std::int32_t m = 1; m <= 40; ++m) {
    for (std::int32_t base = 0; base < 3 * m; ++base) {
      for (std::int32_t exp = 0; exp <= 130; ++exp) {
        const std::int32_t expected = exact_power(base, exp, m);
        ASSERT_EQ(pow_mod_rtl(base, exp, m), expected) << base << "^" << exp << " mod " << m;
        ASSERT_EQ(pow_mod_repeated(base, exp, m), expected) << base << "^" << exp << " mod " << m;
      }
    }
  }
}

// The largest modulus with every residue near it, and the largest unreduced
// base with small moduli, where the first square is 46340^2 and its reduction
// is long; exponents up to 2^31 - 1.
TEST(PowModRtl, BordersOfTheRange) {
  const std::vector<std::int32_t> exponents = {1,       2,         3, int32_max, int32_max - 1,
                                               1 << 30, 0x55555555};
  for (const std::int32_t m : {largest_modulus, largest_modulus - 1, 46337}) {
    for (const std::int32_t base : {0, 1, 2, m / 2, m - 2, m - 1}) {
      for (const std::int32_t exp : exponents) {
        EXPECT_EQ(pow_mod_rtl(base, exp, m), exact_power(base, exp, m))
            << base << "^" << exp << " mod " << m;
      }
    }
  }
  for (const std::int32_t m : {1, 7, 1000, 46339}) {
    for (const std::int32_t exp : {1, 2, int32_max}) {
      EXPECT_EQ(pow_mod_rtl(largest_base, exp, m), exact_power(largest_base, exp, m))
          << largest_base << "^" << exp << " mod " << m;
    }
  }
}

// The check loop at the top of its range: the running value just below m times
// the largest base.
TEST(PowModRepeated, BordersOfTheRange) {
  for (const std::int32_t m : {largest_modulus, 46337, 1763}) {
    for (const std::int32_t base : {largest_base, largest_base - 1, m - 1}) {
      for (const std::int32_t exp : {1, 2, 179, 5000}) {
        EXPECT_EQ(pow_mod_repeated(base, exp, m), exact_power(base, exp, m))
            << base << "^" << exp << " mod " << m;
      }
    }
  }
}

TEST(PowModRtl, RandomOperandsAgainstExactPower) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> modulus(1, largest_modulus);
  std::uniform_int_distribution<std::int32_t> exponent(0, int32_max);
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t m = modulus(random);
    const std::int32_t base = std::uniform_int_distribution<std::int32_t>(0, m - 1)(random);
    const std::int32_t exp = exponent(random);
    ASSERT_EQ(pow_mod_rtl(base, exp, m), exact_power(base, exp, m))
        << base << "^" << exp << " mod " << m;
  }
}

}  // namespace
