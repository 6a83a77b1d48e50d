// pow_mod_rtl and the plain check loop against exact 64-bit powers: rows
// checked at compile time and at run time, every base and exponent up to 130
// over small moduli, the borders of both ranges, and random draws.
#include "powmod_rtl.hpp"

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
constexpr std::int32_t largest_base = 46340;
constexpr std::int32_t largest_modulus = 46341;

// A call is a constant expression only if nothing in it overflows.
template <std::int32_t base, std::int32_t exp, std::int32_t m>
concept rtl_is_exact = requires {
  typename constant<pow_mod_rtl(base, exp, m)>;
};
template <std::int32_t base, std::int32_t exp, std::int32_t m>
concept repeated_is_exact = requires {
  typename constant<pow_mod_repeated(base, exp, m)>;
};

// The bound on the base is tight: the unreduced base is squared once, and
// 46340^2 fits where 46341^2 does not.
static_assert(rtl_is_exact<largest_base, 1, 46339>);
static_assert(!rtl_is_exact<largest_base + 1, 1, 46339>);
// The bound m <= 46341 is sufficient: every residue is then at most 46340, and
// so is every factor of a product. Past it, a residue of 46341 or more can be
// squared; the nearest overflow found is at m = 46346, where 8407^2 leaves
// 46345 and its square passes 2^31 - 1. For m = 46342 to 46345 no base below
// 46341 squares its way to such a residue.
static_assert(rtl_is_exact<8407, 2, 46345>);
static_assert(!rtl_is_exact<8407, 2, 46346>);
// The plain loop multiplies a value below m by base: exact while
// (m - 1) * base < 2^31, here up to base 48718 for m = 44080 (a row below).
static_assert(!repeated_is_exact<48719, 10, 44080>);

// The 64-bit oracles (tests/power_oracles.hpp, tested there), with a power of no factor
// made as pow_mod_rtl makes it: 1, unreduced.
constexpr auto plain_power = oracle::plain_power<oracle::Empty::one>;
constexpr auto exact_power = oracle::exact_power<oracle::Empty::one>;

// The cases of each routine, each written once: each row of a table of cases
// is checked at compile time, and every row again at run time, where a failing
// row prints its operands.
struct RtlCase {
  std::int32_t base, exp, m, expected;
  constexpr bool holds() const {
    return pow_mod_rtl(base, exp, m) == expected;
  }
};
constexpr RtlCase rtl_cases[] = {
    {10, 3, 7, 6},                                             // 1000 mod 7
    {3, 6, 7, 1},                                              // 729 mod 7
    {999, 179, 1763, 1219},                                    // the program's operands
    {5, 0, 7, 1},                                              // exp = 0
    {5, -4, 7, 1},                                             // exp below 0
    {0, 0, 7, 1},                                              // 0^0
    {5, 0, 1, 1},                                              // exp = 0 gives 1 even for m = 1
    {12, 1, 7, 5},                                             // exp = 1: the base reduced by m
    {0, 1, 1, 0},                                              // smallest modulus
    {largest_base, int32_max, largest_modulus, largest_base},  // 46340 = -1 mod m, 31 bits
    // At the largest modulus a square lands exactly on a multiple of m:
    // 15447^2 = 5149 * 46341 must come down to 0, or the next square, m^2,
    // overflows.
    {15447, 4, largest_modulus, 0},
    {15447, 5, largest_modulus, 0},
};
// Rows whose reductions take too many steps for a compile-time evaluation.
constexpr RtlCase rtl_run_time_cases[] = {
    {largest_base, 1, 3, largest_base % 3},  // unreduced base, one multiplication into r
};
struct RepeatedCase {
  std::int32_t base, exp, m, expected;
  constexpr bool holds() const {
    return pow_mod_repeated(base, exp, m) == expected;
  }
};
constexpr RepeatedCase repeated_cases[] = {
    {999, 179, 1763, 1219},                             // the program's check loop
    {5, 0, 7, 1},                                       // no pass
    {48718, 10, 44080, exact_power(48718, 10, 44080)},  // (m - 1) * base just below 2^31
};

static_assert(all_rows_hold<rtl_cases>);
static_assert(all_rows_hold<repeated_cases>);

TEST(PowModRtl, Cases) {
  for (const auto table :
       {std::span<const RtlCase>(rtl_cases), std::span<const RtlCase>(rtl_run_time_cases)}) {
    for (const RtlCase& c : table) {
      EXPECT_EQ(pow_mod_rtl(c.base, c.exp, c.m), c.expected)
          << c.base << "^" << c.exp << " mod " << c.m;
    }
  }
}

TEST(PowModRepeated, Cases) {
  for (const RepeatedCase& c : repeated_cases) {
    EXPECT_EQ(pow_mod_repeated(c.base, c.exp, c.m), c.expected)
        << c.base << "^" << c.exp << " mod " << c.m;
  }
}

// Every base up to 3m for every small modulus (the base need not be below m),
// over the exponents 0 to 130; both methods against plain 64-bit multiplication.
constexpr std::int32_t exhaustive_moduli = 40;
constexpr std::int32_t exhaustive_exponents = 130;
TEST(PowModRtl, ExhaustiveOverSmallModuli) {
  for (std::int32_t m = 1; m <= exhaustive_moduli; ++m) {
    for (std::int32_t base = 0; base < 3 * m; ++base) {
      for (std::int32_t exp = 0; exp <= exhaustive_exponents; ++exp) {
        const std::int32_t expected = plain_power(base, exp, m);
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
  const std::vector<std::int32_t> exponents = {
      1,              // one multiplication into r
      2,              // one squaring used
      3,              // two multiplications into r
      int32_max,      // 31 bits, all 1
      int32_max - 1,  // 31 bits, the lowest 0
      1 << 30,        // 31 bits, only the top one 1
      0x55555555,     // every other bit 1
  };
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

// Half the draws over the whole range, half with m within a few units of 46341
// and the base near m - 1 or near its own limit, 46340.
TEST(PowModRtl, RandomOperandsAgainstExactPower) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> modulus(1, largest_modulus);
  std::uniform_int_distribution<std::int32_t> exponent(0, int32_max);
  std::uniform_int_distribution<std::int32_t> near(0, 7);
  for (int i = 0; i < 2000; ++i) {
    std::int32_t m, base;
    if (i % 2 == 0) {
      m = modulus(random);
      base = std::uniform_int_distribution<std::int32_t>(0, m - 1)(random);
    } else {
      m = largest_modulus - near(random);
      base = near(random) % 2 == 0 ? m - 1 - near(random) : largest_base - near(random);
    }
    const std::int32_t exp = exponent(random);
    ASSERT_EQ(pow_mod_rtl(base, exp, m), exact_power(base, exp, m))
        << base << "^" << exp << " mod " << m;
  }
}

}  // namespace
