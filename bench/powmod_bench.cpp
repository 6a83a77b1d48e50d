// base^exp mod m from the top and from the bottom of the exponent, against exp
// repeated multiplications: as the exponent grows, and as the modulus grows
// (every reduction is by repeated subtraction, so it costs up to m steps).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "powmod_ltr/powmod_ltr.hpp"
#include "powmod_rtl/powmod_rtl.hpp"

namespace {

// As the exponent grows: 999^exp mod 1763, exp = 2^k - 1 (every bit 1, the
// most multiplications for its length).
constexpr std::int32_t base = 999;
constexpr std::int32_t modulus = 1763;

// 2^4 - 1, 2^8 - 1, ..., up to 2^bits - 1.
template <int bits>
void all_ones_exponents(benchmark::internal::Benchmark* benchmark) {
  for (int k = 4; k <= bits; k += 4) {
    benchmark->Arg((std::int64_t{1} << k) - 1);
  }
}

template <std::int32_t (*power)(std::int32_t, std::int32_t, std::int32_t)>
void BM_PowerByExponent(benchmark::State& state) {
  auto exp = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(exp);
    benchmark::DoNotOptimize(power(base, exp, modulus));
  }
  state.counters["base"] = base;
  state.counters["m"] = modulus;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PowerByExponent<pow_mod_ltr>)
    ->Name("BM_PowModLtr/exp")
    ->Apply(all_ones_exponents<24>)
    ->Complexity(benchmark::oLogN);
BENCHMARK(BM_PowerByExponent<pow_mod_rtl>)
    ->Name("BM_PowModRtl/exp")
    ->Apply(all_ones_exponents<24>)
    ->Complexity(benchmark::oLogN);
BENCHMARK(BM_PowerByExponent<pow_mod_repeated>)
    ->Name("BM_PowModRepeated/exp")
    ->Apply(all_ones_exponents<20>)
    ->Complexity(benchmark::oN);

// As the modulus grows: (m - 2)^179 mod m for primes m near the powers of 4,
// the base far from 0 so that the products are of the order of m^2 and their
// reductions of the order of m steps.
constexpr std::int32_t exponent = 179;

void prime_moduli(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t m : {17, 61, 257, 1021, 4099, 16381, 46337}) {
    benchmark->Arg(m);
  }
}

template <std::int32_t (*power)(std::int32_t, std::int32_t, std::int32_t)>
void BM_PowerByModulus(benchmark::State& state) {
  auto m = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(power(m - 2, exponent, m));
  }
  state.counters["base"] = m - 2;
  state.counters["exp"] = exponent;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PowerByModulus<pow_mod_ltr>)
    ->Name("BM_PowModLtr/m")
    ->Apply(prime_moduli)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_PowerByModulus<pow_mod_rtl>)
    ->Name("BM_PowModRtl/m")
    ->Apply(prime_moduli)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_PowerByModulus<pow_mod_repeated>)
    ->Name("BM_PowModRepeated/m")
    ->Apply(prime_moduli)
    ->Complexity(benchmark::oN);

}  // namespace
