// digitmod's routines: the digits held, and Horner's rule over them against
// the native remainder, by rows of cases, every small number over small
// moduli, and random draws near the top of the type and over all of it.
#include "digitmod.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::int32_t int32_max = INT32_MAX;

// The digits held after split_digits, most significant first.
std::vector<std::int32_t> held_digits() {
  std::vector<std::int32_t> held;
  for (std::int32_t j = digit_count - 1; j >= 0; --j) {
    held.push_back(digits[j]);
  }
  return held;
}

void hold(std::int32_t value) {
  number = value;
  split_digits();
}

TEST(SplitDigits, HoldsEachDecimalDigit) {
  struct Case {
    std::int32_t number;
    std::vector<std::int32_t> digits;
  };
  const std::vector<Case> cases = {
      {0, {0}},  // 0 is one digit
      {7, {7}},
      {10, {1, 0}},
      {1000000000, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1956524677, {1, 9, 5, 6, 5, 2, 4, 6, 7, 7}},
      {int32_max, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},  // the most digits
  };
  for (const Case& c : cases) {
    hold(c.number);
    EXPECT_EQ(held_digits(), c.digits) << c.number;
  }
  hold(int32_max);
  hold(5);  // a shorter number after a longer one: only its own digit counts
  EXPECT_EQ(held_digits(), std::vector<std::int32_t>{5});
}

// Horner's rule over the digits against the native remainder.
TEST(DigitsMod, MatchesNativeRemainder) {
  const std::vector<std::int32_t> numbers = {
      0, 1, 9, 10, 1956524677, int32_max, int32_max - 1, 999999999};
  for (const std::int32_t n : numbers) {
    hold(n);
    const std::vector<std::int32_t> moduli = {
        1, 2, 3, 7, 10, 972847589, int32_max, n == 0 ? 1 : n, n / 2 + 1, n < int32_max ? n + 1 : 1};
    for (const std::int32_t m : moduli) {
      EXPECT_EQ(digits_mod(m), n % m) << n << " mod " << m;
    }
  }
  hold(1956524677);
  EXPECT_EQ(digits_mod(972847589), 10829499);
}

TEST(DigitsMod, ModulusAboveTheNumberLeavesItUnchanged) {
  for (const std::int32_t n : {0, 5, 1956524677, int32_max - 1}) {
    hold(n);
    EXPECT_EQ(digits_mod(n + 1), n);
    EXPECT_EQ(digits_mod(int32_max), n);
  }
}

constexpr std::int32_t exhaustive_numbers = 3000;
constexpr std::int32_t exhaustive_moduli = 60;
TEST(DigitsMod, ExhaustiveOverSmallNumbersAndModuli) {
  for (std::int32_t n = 0; n <= exhaustive_numbers; ++n) {
    hold(n);
    for (std::int32_t m = 1; m <= exhaustive_moduli; ++m) {
      ASSERT_EQ(digits_mod(m), n % m) << n << " mod " << m;
    }
  }
}

// Half the draws over the whole range, half with the number within a few units
// of 2^31 - 1 and the modulus near it or near 1. Horner's rule is exact for
// every number and modulus that 32 bits hold, so no range has a bound to pass.
TEST(DigitsMod, RandomOperandsAgainstNativeRemainder) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> value(1, int32_max);
  std::uniform_int_distribution<std::int32_t> near(0, 7);
  for (int i = 0; i < 100000; ++i) {
    std::int32_t n, m;
    if (i % 2 == 0) {
      n = value(random) - 1;
      m = value(random);
    } else {
      n = int32_max - near(random);
      m = near(random) % 2 == 0 ? int32_max - near(random) : 1 + near(random);
    }
    hold(n);
    ASSERT_EQ(digits_mod(m), n % m) << n << " mod " << m;
  }
}

}  // namespace
