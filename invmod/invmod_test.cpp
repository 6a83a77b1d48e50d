// invmod's inverse by extended Euclid, held to what it promises (a*x =
// gcd(a, m) mod m, x in [0, m)), and its verification: rows checked at
// compile time and at run time, every a over small moduli, the top of the
// type and consecutive Fibonacci numbers, and random draws.
#include "invmod.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "tests/compile_time_rows.hpp"

namespace {

constexpr std::int32_t int32_max = INT32_MAX;

// The ranges are tight: a call is a constant expression only if nothing in it
// overflows. inverse_mod is exact for every a >= 0 and m >= 1 that 32 bits
// hold, so there is nothing past its range (its rows at the top of the type
// below compile); the verification's product may reach 2^31 - 1 (a row below)
// and no further.
template <std::int32_t a, std::int32_t b, std::int32_t m>
concept subtracting_is_exact = requires {
  typename constant<product_at_most_m(a, b, m)>;
};
static_assert(!subtracting_is_exact<2, 1 << 30, int32_max>);

// What inverse_mod promises: x in [0, m) with a*x = gcd(a, m) (mod m).
::testing::AssertionResult solves_bezout(std::int32_t a, std::int32_t m, std::int32_t x) {
  if (x < 0 || x >= m) {
    return ::testing::AssertionFailure() << x << " is not in [0, " << m << ")";
  }
  const std::int64_t gcd = std::gcd(std::int64_t{a}, std::int64_t{m});
  if ((std::int64_t{a} * x - gcd) % m != 0) {
    return ::testing::AssertionFailure() << a << " * " << x << " is not " << gcd << " mod " << m;
  }
  return ::testing::AssertionSuccess();
}

// The cases of each routine, each written once: every row is checked at
// compile time and again at run time, where a failing row prints its operands.
struct InverseCase {
  std::int32_t a, m, expected;
  constexpr bool holds() const {
    return inverse_mod(a, m) == expected;
  }
};
constexpr InverseCase inverse_cases[] = {
    {101, 7854600, 3188501},                           // the program's operands
    {3, 7, 5},                                         // 3 * 5 = 15 = 1 (mod 7)
    {7, 3, 1},                                         // a above m
    {4, 8, 1},                                         // not coprime: 4 * 1 = 4, the common divisor
    {0, 1, 0},                                         // everything is 0 modulo 1
    {1, 1, 0},                                         //   ...
    {12345, 1, 0},                                     //   ...
    {int32_max, 1, 0},                                 //   ...
    {0, 7, 0},                                         // gcd(0, 7) = 7 = 0 (mod 7)
    {1, 7, 1},                                         // 1 is its own inverse
    {6, 7, 6},                                         // so is -1
    {1836311903, 1134903170, 1134903170 - 701408733},  // F(46), F(45): Euclid's longest run
    {int32_max, int32_max - 1, 1},
    {int32_max - 1, int32_max, int32_max - 1},  // 2^31 - 2 = -1 (mod 2^31 - 1)
};
struct SubtractingCase {
  std::int32_t a, b, m, expected;
  constexpr bool holds() const {
    return product_at_most_m(a, b, m) == expected;
  }
};
constexpr SubtractingCase subtracting_cases[] = {
    {3188501, 101, 7854600, 1},            // the program's check: 41 subtractions
    {5, 3, 7, 1},                          // 15 - 7 - 7
    {2, 7, 7, 7},                          // a multiple of m ends at m
    {0, 9, 7, 0},                          // 0 is not greater than m
    {3, 2, 7, 6},                          // below m already
    {int32_max, 1, int32_max - 1, 1},      // the largest product, in one pass
    {1, int32_max, int32_max, int32_max},  // the largest product, equal to m: no pass
};

static_assert(all_rows_hold<inverse_cases>);
static_assert(all_rows_hold<subtracting_cases>);

TEST(InverseMod, Cases) {
  for (const InverseCase& c : inverse_cases) {
    EXPECT_EQ(inverse_mod(c.a, c.m), c.expected) << c.a << " mod " << c.m;
  }
}

// Every a up to 3m for every modulus up to exhaustive_moduli.
constexpr std::int32_t exhaustive_moduli = 300;
TEST(InverseMod, ExhaustiveOverSmallModuli) {
  for (std::int32_t m = 1; m <= exhaustive_moduli; ++m) {
    for (std::int32_t a = 0; a < 3 * m; ++a) {
      ASSERT_TRUE(solves_bezout(a, m, inverse_mod(a, m)));
    }
  }
}

// Operands at the top of the type, and consecutive Fibonacci numbers (the
// longest runs of Euclid, where the coefficients grow the most).
TEST(InverseMod, BordersOfTheRange) {
  std::vector<std::int32_t> operands = {
      0, 1, 2, int32_max, int32_max - 1, int32_max - 2, 1 << 30, (1 << 30) - 1, 2147483629};
  for (std::int64_t f = 1, g = 2; g <= int32_max; g += f, f = g - f) {
    operands.push_back(static_cast<std::int32_t>(g));
  }
  for (const std::int32_t a : operands) {
    for (const std::int32_t m : operands) {
      if (m >= 1) {
        EXPECT_TRUE(solves_bezout(a, m, inverse_mod(a, m)));
      }
    }
  }
}

// Half the draws over the whole range, half with both operands within a few
// units of 2^31 - 1.
TEST(InverseMod, RandomOperandsAgainstGcd) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> value(1, int32_max);
  std::uniform_int_distribution<std::int32_t> near(0, 7);
  for (int i = 0; i < 100000; ++i) {
    const bool at_top = i % 2 == 1;
    const std::int32_t m = at_top ? int32_max - near(random) : value(random);
    const std::int32_t a = at_top ? int32_max - near(random) : value(random);
    ASSERT_TRUE(solves_bezout(a, m, inverse_mod(a, m)));
  }
}

// The verification brings a product into (0, m]: a multiple of m stays at m.
TEST(MulModSubtracting, KeepsAtMostTheModulus) {
  for (const SubtractingCase& c : subtracting_cases) {
    EXPECT_EQ(product_at_most_m(c.a, c.b, c.m), c.expected)
        << c.a << " * " << c.b << " mod " << c.m;
  }
  for (std::int32_t m = 2; m <= 200; ++m) {
    for (std::int32_t a = 0; a < m; ++a) {
      const std::int32_t x = inverse_mod(a, m);
      EXPECT_EQ(product_at_most_m(x, a, m) == 1, std::gcd(a, m) == 1) << a << " mod " << m;
    }
  }
}

}  // namespace
