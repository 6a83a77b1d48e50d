// pow_mod_ltr against exact 64-bit powers: rows checked at compile time and
// at run time, every base and exponent up to 130 over small moduli, the
// borders of the range, and random draws.
#include "powmod_ltr.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "tests/compile_time_rows.hpp"
#include "tests/power_oracles.hpp"

namespace {

constexpr std::int32_t int32_max = INT32_MAX;
constexpr std::int32_t largest_modulus = 46341;

// The ranges are tight: a call is a constant expression only if nothing in it
// overflows. At m = 46341 the largest square is 46340^2; at m = 46342 the
// base 46341 is allowed, and its square passes 2^31 - 1.
template <std::int32_t base, std::int32_t exp, std::int32_t m>
concept ltr_is_exact = requires {
  typename constant<pow_mod_ltr(base, exp, m)>;
};
static_assert(ltr_is_exact<largest_modulus - 1, 2, largest_modulus>);
static_assert(!ltr_is_exact<largest_modulus, 2, largest_modulus + 1>);

// The 64-bit oracles (tests/power_oracles.hpp, tested there), with a power of no factor
// made as pow_mod_ltr makes it: 1 % m.
constexpr auto plain_power = oracle::plain_power<oracle::Empty::reduced>;
constexpr auto exact_power = oracle::exact_power<oracle::Empty::reduced>;

// The cases, each written once: each row of cases is checked at compile time,
// where a call that overflowed would not compile, and every row again at run
// time, where a failing row prints its operands.
struct Case {
  std::int32_t base, exp, m, expected;
  constexpr bool holds() const {
    return pow_mod_ltr(base, exp, m) == expected;
  }
};
constexpr Case cases[] = {
    {5, 2, 7, 4},
    {3, 6, 7, 1},
    {5, 77, 37529, 11033},  // the program's operands
    {4, 1, 7, 4},           // exp = 1: the base as passed
    {9, 1, 7, 9},           // exp = 1, base >= m: not reduced
    {4, 0, 7, 4},           // exp = 0: no bit, the base as passed
    {9, -5, 7, 9},          // exp < 0: the same, unreduced
    {0, 1, 1, 0},           // smallest modulus
    {0, 9, 5, 0},           // base 0
    {1, int32_max, 5, 1},   // 31 bits, all 1
    {1, int32_max, largest_modulus, 1},
    {46340, 3, largest_modulus, 46340},  // the largest product, 46340^2; 46340 = -1 mod m
};
// Rows whose reductions take too many steps for a compile-time evaluation.
constexpr Case run_time_cases[] = {
    {2, 1 << 30, 46337, exact_power(2, 1 << 30, 46337)},  // 31 bits, one 1
};

static_assert(all_rows_hold<cases>);

TEST(PowModLtr, Cases) {
  for (const auto table : {std::span<const Case>(cases), std::span<const Case>(run_time_cases)}) {
    for (const Case& c : table) {
      EXPECT_EQ(pow_mod_ltr(c.base, c.exp, c.m), c.expected)
          << c.base << "^" << c.exp << " mod " << c.m;
    }
  }
}

// Every base below m for every small modulus, over the exponents up to 130
// (every bit pattern of up to 7 bits and then some).
constexpr std::int32_t exhaustive_moduli = 40;
constexpr std::int32_t exhaustive_exponents = 130;
TEST(PowModLtr, ExhaustiveOverSmallModuli) {
  for (std::int32_t m = 1; m <= exhaustive_moduli; ++m) {
    for (std::int32_t base = 0; base < m; ++base) {
      for (std::int32_t exp = 1; exp <= exhaustive_exponents; ++exp) {
        ASSERT_EQ(pow_mod_ltr(base, exp, m), plain_power(base, exp, m))
            << base << "^" << exp << " mod " << m;
      }
    }
  }
}

// At the largest modulus every square comes within 90000 of 2^31; exponents
// fill the 31-entry bit buffer.
TEST(PowModLtr, BordersOfTheRange) {
  const std::vector<std::int32_t> moduli = {largest_modulus, largest_modulus - 1, 46337};
  const std::vector<std::int32_t> exponents = {
      1, 2, 3, int32_max, int32_max - 1, 1 << 30, (1 << 30) + 1, 0x55555555};
  for (const std::int32_t m : moduli) {
    for (const std::int32_t base : {0, 1, 2, m / 2, m - 2, m - 1}) {
      for (const std::int32_t exp : exponents) {
        EXPECT_EQ(pow_mod_ltr(base, exp, m), exact_power(base, exp, m))
            << base << "^" << exp << " mod " << m;
      }
    }
  }
}

// Half the draws over the whole range, half with m and base within a few units
// of their limits.
TEST(PowModLtr, RandomOperandsAgainstExactPower) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> modulus(1, largest_modulus);
  std::uniform_int_distribution<std::int32_t> exponent(1, int32_max);
  std::uniform_int_distribution<std::int32_t> near(0, 7);
  for (int i = 0; i < 2000; ++i) {
    std::int32_t m, base;
    if (i % 2 == 0) {
      m = modulus(random);
      base = std::uniform_int_distribution<std::int32_t>(0, m - 1)(random);
    } else {
      m = largest_modulus - near(random);
      base = m - 1 - near(random);
    }
    const std::int32_t exp = exponent(random);
    ASSERT_EQ(pow_mod_ltr(base, exp, m), exact_power(base, exp, m))
        << base << "^" << exp << " mod " << m;
  }
}

}  // namespace
