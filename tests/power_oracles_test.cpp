// Tests the two oracles of tests/power_oracles.hpp against each other.
// exact_power, by square-and-multiply, must agree with plain_power's exp
// multiplications, for both meanings of a power of no factor, over the moduli
// and bases where the power programs' ranges end.
#include "tests/power_oracles.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

template <oracle::Empty empty>
void expect_oracles_agree() {
  for (const std::int64_t m : {1, 2, 7, 1000, 46341}) {
    for (const std::int64_t base :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, m - 1, std::int64_t{46340}}) {
      for (std::int64_t exp = -2; exp <= 300; ++exp) {
        ASSERT_EQ(oracle::exact_power<empty>(base, exp, m),
                  oracle::plain_power<empty>(base, exp, m))
            << base << "^" << exp << " mod " << m;
      }
    }
  }
}

TEST(PowerOracles, AgreeWhereAnEmptyPowerIsReduced) {
  expect_oracles_agree<oracle::Empty::reduced>();
}

TEST(PowerOracles, AgreeWhereAnEmptyPowerIsOne) {
  expect_oracles_agree<oracle::Empty::one>();
}

}  // namespace
