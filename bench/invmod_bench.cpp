// The inverse by the extended Euclidean algorithm on its worst case: two
// consecutive Fibonacci numbers F(k+1), F(k), where every quotient is 1 and
// Euclid makes k passes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "invmod/invmod.hpp"

namespace {

// F(k) for 0 <= k <= 46, the largest below 2^31.
std::int32_t fibonacci(std::int64_t k) {
  std::int64_t f = 0;
  std::int64_t g = 1;
  for (; k > 0; --k) {
    const std::int64_t next = f + g;
    f = g;
    g = next;
  }
  return static_cast<std::int32_t>(f);
}

void BM_InverseModFibonacci(benchmark::State& state) {
  std::int32_t m = fibonacci(state.range(0));
  std::int32_t a = fibonacci(state.range(0) + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(inverse_mod(a, m));
  }
  state.counters["a"] = a;
  state.counters["m"] = m;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InverseModFibonacci)->DenseRange(5, 45, 10)->Complexity(benchmark::oN);

}  // namespace
