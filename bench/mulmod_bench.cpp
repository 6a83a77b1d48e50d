// The product a*n mod m by halving (one call per bit of n) and by n additions;
// the adding loop against its two yardsticks over operand ratios.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "mulmod/mulmod.hpp"
#include "mulmod_reference_loops.hpp"

namespace {

constexpr std::int32_t factor = 719115787;
constexpr std::int32_t modulus = 917919737;

void BM_MulModHalving(benchmark::State& state) {
  auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(mul_mod_halving(n, factor, modulus));
  }
  state.counters["b"] = factor;
  state.counters["m"] = modulus;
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
  state.counters["a"] = factor;
  state.counters["m"] = modulus;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MulModAdding)->RangeMultiplier(10)->Range(10, 100'000'000)->Complexity(benchmark::oN);

// mul_mod_adding against its yardsticks (bench/README.md), 10^7 passes, over
// operand ratios a/m: whether pass k subtracts depends only on k*a mod m, so
// the ratio sets the pattern that the branch predictor must learn. Argument:
// a in millionths of m. Each records its operands and passes as counters.
constexpr std::int32_t passes = 10'000'000;

void operand_ratios(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t millionths : {10'000, 500'000, 618'034, 783'419, 990'000}) {
    benchmark->Arg(millionths);
  }
}

constexpr std::int32_t factor_of_ratio(std::int64_t millionths) {
  return static_cast<std::int32_t>(std::int64_t{modulus} * millionths / 1'000'000);
}

void record_operands(benchmark::State& state, std::int32_t a) {
  state.counters["a"] = a;
  state.counters["m"] = modulus;
  state.counters["passes"] = passes;
}

// A loop that computes a*n mod m over the ratios: mul_mod_adding (its branch)
// or the add-and-select loop.
template <std::int32_t (*loop)(std::int32_t, std::int32_t, std::int32_t)>
void BM_MulModAddingLoop(benchmark::State& state) {
  std::int32_t a = factor_of_ratio(state.range(0));
  std::int32_t n = passes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(loop(a, n, modulus));
  }
  record_operands(state, a);
}
BENCHMARK(BM_MulModAddingLoop<mul_mod_adding>)
    ->Name("BM_MulModAddingBranch")
    ->Apply(operand_ratios);
BENCHMARK(BM_MulModAddingLoop<add_and_select_loop>)
    ->Name("BM_MulModAddingSelect")
    ->Apply(operand_ratios);

// The floor (one addition per pass) and the control (two).
template <int additions>
void BM_MulModAddingAdditions(benchmark::State& state) {
  auto a = static_cast<std::uint32_t>(factor);
  std::int32_t n = passes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(additions_loop<additions>(a, n));
  }
  state.counters["passes"] = passes;
}
BENCHMARK(BM_MulModAddingAdditions<1>)->Name("BM_MulModAddingFloor");
BENCHMARK(BM_MulModAddingAdditions<2>)->Name("BM_MulModAddingControl");

}  // namespace
