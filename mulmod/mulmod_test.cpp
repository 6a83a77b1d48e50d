// mulmod's two routines against exact 64-bit arithmetic: rows checked at
// compile time and at run time, every operand over small moduli, the borders
// of the ranges, random draws, and long runs of the adding loop in each of
// its forms (the assembly passes, where built, and the C++ passes).
#include "mulmod.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "tests/compile_time_rows.hpp"

namespace {

constexpr std::int32_t two_pow_30 = 1 << 30;
constexpr std::int32_t int32_max = INT32_MAX;

// The ranges are tight: a call is a constant expression only if nothing in it
// overflows, so at the bound it is one and just past the bound it is not.
template <std::int32_t a, std::int32_t b, std::int32_t m>
concept halving_is_exact = requires {
  typename constant<mul_mod_halving(a, b, m)>;
};

// 3*b: the doubled b reaches 2m - 2, which is 2^31 for m = 2^30 + 1.
static_assert(halving_is_exact<3, two_pow_30 - 1, two_pow_30>);
static_assert(!halving_is_exact<3, two_pow_30, two_pow_30 + 1>);
// The adding loop forms s + a only below m, so it is exact for every 32-bit m
// (its row at m = 2^31 - 1 below compiles). Its bound is a < m: past it the
// sum is never brought below m, and can leave 32 bits.
template <std::int32_t a, std::int32_t n, std::int32_t m>
concept portable_adding_is_exact = requires {
  typename constant<mul_mod_adding_portable(a, n, m)>;
};
static_assert(portable_adding_is_exact<int32_max - 1, 3, int32_max>);
static_assert(!portable_adding_is_exact<int32_max, 3, 1>);

// The turns and skip of the hand-laid passes make n passes, with skip in
// [0, 8), for every n at the ends of the range and around each multiple of 8
// there; 2^31 - 1 compiles (no sum leaves 32 bits), 0 is outside.
constexpr bool turns_make(std::int32_t n) {
  const std::int64_t turns = adding_turns(n);
  const std::int32_t skip = adding_skip(n);
  return 0 <= skip && skip < 8 && 8 * turns - skip == n;
}
constexpr bool turns_hold() {
  for (std::int32_t n = 1; n <= 64; ++n) {
    if (!turns_make(n) || !turns_make(int32_max - n + 1)) {
      return false;
    }
  }
  return true;
}
static_assert(turns_hold());
static_assert(adding_turns(int32_max) == 268435456 && adding_skip(int32_max) == 1);

// a*b mod m by exact 64-bit arithmetic.
constexpr std::int32_t exact(std::int64_t a, std::int64_t b, std::int64_t m) {
  return static_cast<std::int32_t>(a * b % m);
}

// The cases of each routine, each written once: every row is checked at
// compile time and again at run time, where a failing row prints its operands.
struct HalvingCase {
  std::int32_t a, b, m, expected;
  constexpr bool holds() const {
    return mul_mod_halving(a, b, m) == expected;
  }
};
constexpr HalvingCase halving_cases[] = {
    {0, 5, 7, 0},  // a = 0
    {5, 0, 7, 0},  // b = 0
    {0, 0, 1, 0},  // both 0, smallest modulus
    {1, 6, 7, 6},  // a = 1 gives b
    {1, two_pow_30 - 1, two_pow_30, two_pow_30 - 1},
    {6, 6, 7, 1},
    {7, 3, 7, 0},                                  // a not below m: a is never reduced, only halved
    {719115787, 838457136, 917919737, 423286831},  // the program's operands
    {int32_max, two_pow_30 - 1, two_pow_30, exact(int32_max, two_pow_30 - 1, two_pow_30)},
};
struct AddingCase {
  std::int32_t a, n, m, expected;
  constexpr bool holds() const {
    return mul_mod_adding(a, n, m) == expected && mul_mod_adding_portable(a, n, m) == expected;
  }
};
constexpr AddingCase adding_cases[] = {
    {5, 0, 7, 0},   // no pass
    {5, -3, 7, 0},  // n <= 0 makes no pass either
    {0, 9, 7, 0},   // a = 0
    {6, 1, 7, 6},   // one pass
    {6, 6, 7, 1},   // a subtraction on most passes
    {6, 7, 7, 0},   // n may exceed m
    {0, 1, 1, 0},   // smallest modulus
    {two_pow_30 - 1, 1000, two_pow_30, exact(two_pow_30 - 1, 1000, two_pow_30)},
    {int32_max - 1, 3, int32_max, int32_max - 3},  // s + a would pass 2^31 - 1
    // s reaches 2^31 - 2, the largest sum, where m - a > 2^30 and a pass subtracts
    {two_pow_30 - 1, 4, int32_max, exact(two_pow_30 - 1, 4, int32_max)},
    {8, 7, 7, 7},  // a = m + 1, outside the range: 56 mod 7 is 0, the sum never below m
    {7, 3, 7, 0},  // a = m, outside the range too: every pass subtracts m - a = 0
};

static_assert(all_rows_hold<halving_cases>);
static_assert(all_rows_hold<adding_cases>);

// The C++ passes over every a < m and every n up to 3m, for each small
// modulus, each modulus a constant evaluation of its own (as mul_mod_adding
// computes in constant evaluation): a fault of those passes for one modulus
// does not compile, whatever the compiler. At run time the same sweep checks
// both forms (ExhaustiveOverSmallModuli).
constexpr std::int32_t exhaustive_moduli = 24;
constexpr bool portable_adding_exact_for(std::int32_t m) {
  for (std::int32_t a = 0; a < m; ++a) {
    for (std::int32_t n = 0; n <= 3 * m; ++n) {
      if (mul_mod_adding_portable(a, n, m) != std::int64_t{a} * n % m) {
        return false;
      }
    }
  }
  return true;
}
template <std::int32_t m>
constexpr bool portable_adding_exact = portable_adding_exact_for(m);
template <std::int32_t... ms>
constexpr bool portable_adding_exact_up_to(std::integer_sequence<std::int32_t, ms...>) {
  return (portable_adding_exact<ms + 1> && ...);
}
static_assert(
    portable_adding_exact_up_to(std::make_integer_sequence<std::int32_t, exhaustive_moduli>()));

// The forms of the adding loop that run at run time: mul_mod_adding, the
// assembly passes by their own name where this build has some, and the C++
// passes.
struct AddingForm {
  const char* name;
  std::int32_t (*adding)(std::int32_t, std::int32_t, std::int32_t);
};
const AddingForm adding_forms[] = {
    {"mul_mod_adding", mul_mod_adding},
#if defined(MULMOD_ASM)
    {"mul_mod_adding_asm",
     [](std::int32_t a, std::int32_t n, std::int32_t m) { return mul_mod_adding_asm(a, n, m); }},
#endif
    {"mul_mod_adding_portable", mul_mod_adding_portable}};

TEST(MulModHalving, Cases) {
  for (const HalvingCase& c : halving_cases) {
    EXPECT_EQ(mul_mod_halving(c.a, c.b, c.m), c.expected) << c.a << " * " << c.b << " mod " << c.m;
  }
}

TEST(MulModAdding, Cases) {
  for (const AddingForm& form : adding_forms) {
    for (const AddingCase& c : adding_cases) {
      EXPECT_EQ(form.adding(c.a, c.n, c.m), c.expected)
          << form.name << ": " << c.a << " * " << c.n << " mod " << c.m;
    }
  }
}

// For every small modulus: the halving method for every b < m and a up to 3m,
// since its range does not ask for a < m; each form of the adding loop for
// every a < m and n up to 3m, so that every count of whole turns and of
// passes left over is made, from every sum.
constexpr std::int32_t exhaustive_run_time_moduli = 64;
TEST(MulMod, ExhaustiveOverSmallModuli) {
  for (std::int32_t m = 1; m <= exhaustive_run_time_moduli; ++m) {
    for (std::int32_t a = 0; a < 3 * m; ++a) {
      for (std::int32_t b = 0; b < m; ++b) {
        ASSERT_EQ(mul_mod_halving(a, b, m), exact(a, b, m)) << a << " * " << b << " mod " << m;
      }
    }
    for (const AddingForm& form : adding_forms) {
      for (std::int32_t a = 0; a < m; ++a) {
        for (std::int32_t n = 0; n <= 3 * m; ++n) {
          ASSERT_EQ(form.adding(a, n, m), exact(a, n, m))
              << form.name << ": " << a << " * " << n << " mod " << m;
        }
      }
    }
  }
}

// At the top of the ranges the doubled and added values come within 2 of 2^31.
TEST(MulMod, BordersOfTheRange) {
  const std::vector<std::int32_t> moduli = {two_pow_30, two_pow_30 - 1, two_pow_30 - 2, 917919737};
  for (const std::int32_t m : moduli) {
    const std::vector<std::int32_t> residues = {0, 1, 2, m / 2, m - 2, m - 1};
    const std::vector<std::int32_t> first_factors = {
        0, 1, m - 1, m, two_pow_30, int32_max, int32_max - 1, int32_max / 2};
    for (const std::int32_t b : residues) {
      for (const std::int32_t a : first_factors) {
        EXPECT_EQ(mul_mod_halving(a, b, m), exact(a, b, m)) << a << " * " << b << " mod " << m;
      }
      for (const AddingForm& form : adding_forms) {
        for (const std::int32_t n : {0, 1, 2, 3, 1000, 4097}) {
          EXPECT_EQ(form.adding(b, n, m), exact(b, n, m))
              << form.name << ": " << b << " * " << n << " mod " << m;
        }
      }
    }
  }
  // The adding loop up to the largest 32-bit modulus, where s + a would pass 2^31.
  for (const std::int32_t m : {int32_max, int32_max - 1, two_pow_30 + 1}) {
    for (const AddingForm& form : adding_forms) {
      for (const std::int32_t a : {0, 1, m / 2, m / 2 + 1, m - 2, m - 1}) {
        for (const std::int32_t n : {0, 1, 2, 3, 1000, 4097}) {
          EXPECT_EQ(form.adding(a, n, m), exact(a, n, m))
              << form.name << ": " << a << " * " << n << " mod " << m;
        }
      }
    }
  }
}

// Random operands against exact 64-bit arithmetic: half over the whole range,
// half within a few units of its limits (m near 2^30, a near 2^31 - 1 or m - 1,
// b near m - 1), where a uniform draw would almost never land.
TEST(MulModHalving, RandomOperandsAgainstExactProduct) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> modulus(1, two_pow_30);
  std::uniform_int_distribution<std::int32_t> first(0, int32_max);
  std::uniform_int_distribution<std::int32_t> near(0, 7);
  for (int i = 0; i < 200000; ++i) {
    std::int32_t m, a, b;
    if (i % 2 == 0) {
      m = modulus(random);
      a = first(random);
      b = std::uniform_int_distribution<std::int32_t>(0, m - 1)(random);
    } else {
      m = two_pow_30 - near(random);
      a = near(random) % 2 == 0 ? int32_max - near(random) : m - 1 - near(random);
      b = m - 1 - near(random);
    }
    ASSERT_EQ(mul_mod_halving(a, b, m), exact(a, b, m)) << a << " * " << b << " mod " << m;
  }
}

// A modulus of a random bit length, 1 to 31, so that small moduli are drawn
// as often as large ones.
std::int32_t any_length(std::mt19937& random, std::int32_t most) {
  const int bits = std::uniform_int_distribution<int>(1, 31)(random);
  const std::int64_t top = std::min<std::int64_t>((std::int64_t{1} << bits) - 1, most);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{1} << (bits - 1), top);
  return static_cast<std::int32_t>(
      std::uniform_int_distribution<std::int64_t>(bottom, top)(random));
}

// Each form of the adding loop on random operands: moduli of every length up
// to 2^31 - 1 and a < m, half of the draws within a few units of the limits
// (m near 2^31 - 1 or 2^30, a near 0 or m - 1); pass counts of every length up
// to 2^16, so that n is often far above m, and past what a 16-bit count holds.
TEST(MulModAdding, RandomOperandsAgainstExactProduct) {
  std::mt19937 random(20261225);
  std::uniform_int_distribution<std::int32_t> near(0, 7);
  std::uniform_int_distribution<int> coin(0, 1);
  for (int i = 0; i < 30000; ++i) {
    std::int32_t m, a;
    if (i % 2 == 0) {
      m = any_length(random, int32_max);
      a = std::uniform_int_distribution<std::int32_t>(0, m - 1)(random);
    } else {
      m = coin(random) != 0 ? int32_max - near(random) : two_pow_30 + 4 - near(random);
      a = coin(random) != 0 ? near(random) : m - 1 - near(random);
    }
    const std::int32_t n = any_length(random, 1 << 16);
    for (const AddingForm& form : adding_forms) {
      ASSERT_EQ(form.adding(a, n, m), exact(a, n, m))
          << form.name << ": " << a << " * " << n << " mod " << m;
    }
  }
}

// Long runs: every length within 8 of each power of 2 up to 2^22, so that
// every count of passes left over follows millions of turns, from a sum that
// crosses m - a at each pass or at few.
TEST(MulModAdding, LongRuns) {
  const std::pair<std::int32_t, std::int32_t> operands[] = {
      {int32_max - 2, int32_max}, {917919737 - 719115787, 917919737}, {3, two_pow_30}};
  for (const auto& [a, m] : operands) {
    for (std::int32_t power = 1; power <= (1 << 22); power *= 2) {
      for (std::int32_t n = std::max(0, power - 8); n <= power + 8; ++n) {
        for (const AddingForm& form : adding_forms) {
          ASSERT_EQ(form.adding(a, n, m), exact(a, n, m))
              << form.name << ": " << a << " * " << n << " mod " << m;
        }
      }
    }
  }
}

// The program's own call, through the C++ passes as well: 838457136 passes.
// (The program itself runs mul_mod_adding; its end-to-end tests check it.)
TEST(MulModAdding, TheProgramsOperandsThroughTheCppPasses) {
  EXPECT_EQ(mul_mod_adding_portable(719115787, 838457136, 917919737), 423286831);
}

}  // namespace
