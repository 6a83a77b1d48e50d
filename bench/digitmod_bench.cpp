// The remainder of a number by Horner's rule over its decimal digits, against
// the native remainder of the number, as the number of digits grows.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "digitmod/digitmod.hpp"

namespace {

constexpr std::int32_t bench_modulus = 97;

// A number of the given count of digits (1 to 10), all of them nonzero.
std::int32_t number_of_digits(std::int64_t count) {
  std::int64_t n = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    n = n * 10 + (i % 9) + 1;
  }
  return static_cast<std::int32_t>(n);  // at most 1234567891
}

void BM_DigitsMod(benchmark::State& state) {
  number = number_of_digits(state.range(0));
  split_digits();
  std::int32_t m = bench_modulus;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(digits_mod(m));
  }
  state.counters["number"] = number;
  state.counters["m"] = m;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DigitsMod)->DenseRange(1, 10)->Complexity(benchmark::oN);

void BM_NativeRemainder(benchmark::State& state) {
  std::int32_t n = number_of_digits(state.range(0));
  std::int32_t m = bench_modulus;
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(n % m);
  }
  state.counters["number"] = n;
  state.counters["m"] = m;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NativeRemainder)->DenseRange(1, 10)->Complexity(benchmark::o1);

}  // namespace
