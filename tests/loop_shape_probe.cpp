// Programs for the tests of tests/mulmod_loop_shape.py: each has a
// mul_mod_adding that main calls, as mulmod has, built with MULMOD_PROBE set
// to one of
//   1  the C++ passes, as the compiler makes them (a select, where it does);
//   2  a plain loop of branches, one pass a straight run: the guard takes it;
//   3  that loop with an instruction on s in the subtract pass (or $0, s);
//   4  that loop with a no-op inside the subtract pass;
//   5  that loop with the subtract pass jumping over 20 bytes of padding.
// They are disassembled, never run.
#include <cstdint>
#include <type_traits>

namespace shipped {
#include "mulmod/mulmod.hpp"
}

#if MULMOD_PROBE == 3
#define FAULT_X86 "orl $0, %[s]\n\t"
#define FAULT_AARCH64 "orr %w[s], %w[s], wzr\n\t"
#elif MULMOD_PROBE == 4
#define FAULT_X86 "nop\n\t"
#define FAULT_AARCH64 "nop\n\t"
#elif MULMOD_PROBE == 5
#define FAULT_X86 "jmp 3f\n\t.skip 20, 0xcc\n3:\n\t"
#define FAULT_AARCH64 "b 3f\n\t.skip 20, 0\n3:\n\t"
#else
#define FAULT_X86 ""
#define FAULT_AARCH64 ""
#endif

[[gnu::noinline]] std::int32_t mul_mod_adding(std::int32_t a, std::int32_t n, std::int32_t m) {
#if MULMOD_PROBE == 1
  return shipped::mul_mod_adding_portable(a, n, m);
#else
  std::int32_t s = 0;
  if (n <= 0) {
    return s;
  }
  const std::int32_t m_minus_a = m - a;
#if defined(MULMOD_ASM_X86)  // as mulmod.hpp decides it
  asm volatile(
      "1:\n\t"
      "cmpl %[m_minus_a], %[s]\n\t"
      "jl 2f\n\t"
      "subl %[m_minus_a], %[s]\n\t" FAULT_X86
      "decl %[n]\n\t"
      "jnz 1b\n\t"
      "jmp 9f\n"
      "2:\n\t"
      "addl %[a], %[s]\n\t"
      "decl %[n]\n\t"
      "jnz 1b\n"
      "9:"
      : [s] "+r"(s), [n] "+r"(n)
      : [a] "r"(a), [m_minus_a] "r"(m_minus_a)
      : "cc");
#elif defined(MULMOD_ASM_AARCH64)
  asm volatile(
      "1:\n\t"
      "cmp %w[s], %w[m_minus_a]\n\t"
      "b.lt 2f\n\t"
      "sub %w[s], %w[s], %w[m_minus_a]\n\t" FAULT_AARCH64
      "subs %w[n], %w[n], #1\n\t"
      "b.ne 1b\n\t"
      "b 9f\n"
      "2:\n\t"
      "add %w[s], %w[s], %w[a]\n\t"
      "subs %w[n], %w[n], #1\n\t"
      "b.ne 1b\n"
      "9:"
      : [s] "+r"(s), [n] "+r"(n)
      : [a] "r"(a), [m_minus_a] "r"(m_minus_a)
      : "cc");
#endif
  return s;
#endif
}

int main() {
  volatile std::int32_t a = 719115787, n = 838457136, m = 917919737;
  return mul_mod_adding(a, n, m) == 423286831 ? 0 : 1;
}
