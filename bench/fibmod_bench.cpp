// F(n) mod 1111 by binary powering of Fibonacci pairs, against n steps of the
// plain recurrence, as n grows.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "fibmod/fibmod.hpp"

namespace {

constexpr std::int32_t modulus = 1111;

// F(n) mod m by n steps of F(k+1) = F(k) + F(k-1), each reduced once.
std::int32_t fib_mod_plain(std::int32_t n, std::int32_t m) {
  std::int32_t f = 0;
  std::int32_t g = 1;
  for (std::int32_t k = 0; k < n; ++k) {
    std::int32_t next = f + g;
    if (next >= m) {
      next -= m;
    }
    f = g;
    g = next;
  }
  return f;
}

void BM_FibModBinary(benchmark::State& state) {
  auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(fib_mod_binary(n, modulus));
  }
  state.counters["m"] = modulus;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FibModBinary)->RangeMultiplier(16)->Range(50, 1 << 30)->Complexity(benchmark::oLogN);

void BM_FibModPlain(benchmark::State& state) {
  auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(fib_mod_plain(n, modulus));
  }
  state.counters["m"] = modulus;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FibModPlain)->RangeMultiplier(16)->Range(50, 1 << 26)->Complexity(benchmark::oN);

}  // namespace
