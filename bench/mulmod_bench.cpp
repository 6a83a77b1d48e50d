// The product a*n mod m by halving (one call per bit of n) and by n additions.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "mulmod/mulmod.hpp"

namespace {

constexpr std::int32_t factor = 719115787;
constexpr std::int32_t modulus = 917919737;

void BM_MulModHalving(benchmark::State& state) {
  auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(mul_mod_halving(n, factor, modulus));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MulModHalving)
    ->RangeMultiplier(10)
    ->Range(10, 100'000'000)
    ->Complexity(benchmark::oLogN);

void BM_MulModAdding(benchmark::State& state) {
  auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(mul_mod_adding(factor, n, modulus));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MulModAdding)->RangeMultiplier(10)->Range(10, 100'000'000)->Complexity(benchmark::oN);

// The adding loop as first written: the comparison waits for the addition, so
// each pass carries an addition, a comparison and a select in a row.
std::int32_t mul_mod_adding_in_a_row(std::int32_t a, std::int32_t n, std::int32_t m) {
  std::int32_t s = 0;
  for (std::int32_t pass = 0; pass < n; ++pass) {
    s += a;
    if (s >= m) {
      s -= m;
    }
  }
  return s;
}

void BM_MulModAddingInARow(benchmark::State& state) {
  auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(mul_mod_adding_in_a_row(factor, n, modulus));
  }
}
BENCHMARK(BM_MulModAddingInARow)->Arg(100'000'000);

}  // namespace
