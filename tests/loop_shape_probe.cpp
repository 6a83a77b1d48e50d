// Programs for the tests of tests/mulmod_loop_shape.py: each has a
// mul_mod_adding for main to call, as mulmod has, built with one of these
// defined:
//   PROBE_branches   a plain loop of branches, one step per pass: the guard takes it;
//   PROBE_cpp        the C++ passes, as the compiler makes them;
// or a fault, which the guard must find by the name of its rule
// (tests/CMakeLists.txt pairs them):
//   PROBE_inlined             no mul_mod_adding of its own            own
//   PROBE_not_called          main calls it through a pointer         called
//   PROBE_no_loop             no loop at all                          loop
//   PROBE_stepless_loop       a loop with a counter and no step       loop
//   PROBE_or_on_s             an or of 0 into s after the step        writes-s
//   PROBE_move_of_s           a move of s to itself                   writes-s
//   PROBE_copy_of_s           s set to s + 0 (lea, or an add of 0)    writes-s
//   PROBE_other_write         a register that is not a counter set    others
//   PROBE_foreign_comparison  a comparison of a with m - a            others
//   PROBE_counter_select      a select on the counter                 select
//   PROBE_two_steps           a second subtraction in the pass        one-step
//   PROBE_three_no_ops        three no-ops in the pass                one-step
//   PROBE_second_comparison   a second comparison of s                one-step
//   PROBE_spin                a loop of the counter within the pass   one-step
//   PROBE_split_pass          the pass split by an always-taken jump  jump
//   PROBE_wide_step           the step on 64-bit registers            width
// Each fault is alone in its program. They are disassembled, never run.
#include <cstdint>
#include <type_traits>

namespace shipped {
#include "mulmod/mulmod.hpp"
}

#define PROBE_FAULT ""   // after the subtracting pass's step
#define PROBE_BEFORE ""  // before the loop

// The subtracting step and each fault in each machine's assembly.
#if defined(MULMOD_ASM_X86)
#if defined(__x86_64__)
#define PROBE_WIDE "subq %q[m_minus_a], %q[s]\n\t"
#define PROBE_LEA "leal 0(%q[s]), %[s]\n\t"
#else
#define PROBE_LEA "leal 0(%[s]), %[s]\n\t"
#endif
#define PROBE_STEP "subl %[m_minus_a], %[s]\n\t"
#define PROBE_OR "orl $0, %[s]\n\t"
#define PROBE_MOVE "movl %[s], %[s]\n\t"
#define PROBE_OTHER "movl %[a], %[t]\n\t"
#define PROBE_FOREIGN "cmpl %[a], %[m_minus_a]\n\t"
#define PROBE_SELECT "cmovl %[n], %[n]\n\t"
#define PROBE_COMPARE "cmpl %[m_minus_a], %[s]\n\t"
#define PROBE_JUMP "jmp 3f\n3:\n\t"
#define PROBE_COUNT "decl %[n]\n\t"
#define PROBE_SPIN "4:\n\tdecl %[t]\n\tjnz 4b\n\t"
#elif defined(MULMOD_ASM_AARCH64)
#define PROBE_WIDE "sub %x[s], %x[s], %x[m_minus_a]\n\t"
#define PROBE_STEP "sub %w[s], %w[s], %w[m_minus_a]\n\t"
#define PROBE_OR "orr %w[s], %w[s], wzr\n\t"
#define PROBE_MOVE "mov %w[s], %w[s]\n\t"
#define PROBE_LEA "add %w[s], %w[s], #0\n\t"
#define PROBE_OTHER "mov %w[t], %w[a]\n\t"
#define PROBE_FOREIGN "cmp %w[a], %w[m_minus_a]\n\t"
#define PROBE_SELECT "csel %w[n], %w[n], %w[n], lt\n\t"
#define PROBE_COMPARE "cmp %w[s], %w[m_minus_a]\n\t"
#define PROBE_JUMP "b.al 3f\n3:\n\t"
#define PROBE_COUNT "subs %w[n], %w[n], #1\n\t"
#define PROBE_SPIN "4:\n\tsubs %w[t], %w[t], #1\n\tb.ne 4b\n\t"
#elif defined(MULMOD_ASM_ARM)
#define PROBE_STEP "sub %[s], %[s], %[m_minus_a]\n\t"
#define PROBE_OR "orr %[s], %[s], #0\n\t"
#define PROBE_MOVE "mov %[s], %[s]\n\t"
#define PROBE_LEA "add %[s], %[s], #0\n\t"
#define PROBE_OTHER "mov %[t], %[a]\n\t"
#define PROBE_FOREIGN "cmp %[a], %[m_minus_a]\n\t"
#define PROBE_SELECT "it lt\n\tmovlt %[n], %[n]\n\t"
#define PROBE_COMPARE "cmp %[s], %[m_minus_a]\n\t"
#define PROBE_JUMP "b 3f\n3:\n\t"
#define PROBE_COUNT "subs %[n], %[n], #1\n\t"
#define PROBE_SPIN "4:\n\tsubs %[t], %[t], #1\n\tbne 4b\n\t"
#elif defined(MULMOD_ASM_RISCV64)
#define PROBE_WIDE "sub %[s], %[s], %[m_minus_a]\n\t"
#define PROBE_STEP "subw %[s], %[s], %[m_minus_a]\n\t"
#define PROBE_OR "or %[s], %[s], zero\n\t"
#define PROBE_MOVE "mv %[s], %[s]\n\t"
#define PROBE_LEA "addiw %[s], %[s], 0\n\t"
#define PROBE_OTHER "mv %[t], %[a]\n\t"
#define PROBE_FOREIGN "bne %[a], %[m_minus_a], 3f\n3:\n\t"
#define PROBE_SELECT \
  ".option push\n\t.option arch, +zicond\n\tczero.eqz %[n], %[n], %[n]\n\t.option pop\n\t"
#define PROBE_COMPARE "blt %[s], %[m_minus_a], 3f\n3:\n\t"
#define PROBE_JUMP "j 3f\n3:\n\t"
#define PROBE_COUNT "addiw %[n], %[n], -1\n\t"
#define PROBE_SPIN "4:\n\taddiw %[t], %[t], -1\n\tbnez %[t], 4b\n\t"
#endif

#if defined(PROBE_wide_step)
#if !defined(PROBE_WIDE)
#error "no wider register than 32 bits here"
#endif
#undef PROBE_STEP
#define PROBE_STEP PROBE_WIDE
#elif defined(PROBE_or_on_s)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_OR
#elif defined(PROBE_move_of_s)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_MOVE
#elif defined(PROBE_copy_of_s)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_LEA
#elif defined(PROBE_other_write)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_OTHER
#elif defined(PROBE_foreign_comparison)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_FOREIGN
#elif defined(PROBE_counter_select)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_SELECT
#elif defined(PROBE_two_steps)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_STEP
#elif defined(PROBE_three_no_ops)
#undef PROBE_FAULT
#define PROBE_FAULT "nop\n\tnop\n\tnop\n\t"
#elif defined(PROBE_second_comparison)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_COMPARE
#elif defined(PROBE_spin)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_SPIN
#elif defined(PROBE_split_pass)
#undef PROBE_FAULT
#define PROBE_FAULT PROBE_JUMP
#elif defined(PROBE_stepless_loop)
#undef PROBE_BEFORE
#define PROBE_BEFORE PROBE_SPIN
#endif

#if defined(PROBE_inlined)
[[gnu::always_inline]] inline
#else
[[gnu::noinline]]
#endif
    std::int32_t
    mul_mod_adding(std::int32_t a, std::int32_t n, std::int32_t m) {
#if defined(PROBE_cpp)
  return shipped::mul_mod_adding_portable(a, n, m);
#elif defined(PROBE_no_loop)
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * n % m);
#else
  std::int32_t s = 0;
  std::int32_t t = n;
  if (n <= 0) {
    return s;
  }
  std::int32_t m_minus_a = m - a;
  asm volatile(PROBE_BEFORE
#if defined(MULMOD_ASM_X86)
               "1:\n\t"
               "cmpl %[m_minus_a], %[s]\n\t"
               "jl 2f\n\t" PROBE_STEP PROBE_FAULT PROBE_COUNT
               "jnz 1b\n\t"
               "jmp 9f\n"
               "2:\n\t"
               "addl %[a], %[s]\n\t" PROBE_COUNT
               "jnz 1b\n"
#elif defined(MULMOD_ASM_AARCH64)
               "1:\n\t"
               "cmp %w[s], %w[m_minus_a]\n\t"
               "b.lt 2f\n\t" PROBE_STEP PROBE_FAULT PROBE_COUNT
               "b.ne 1b\n\t"
               "b 9f\n"
               "2:\n\t"
               "add %w[s], %w[s], %w[a]\n\t" PROBE_COUNT
               "b.ne 1b\n"
#elif defined(MULMOD_ASM_ARM)
               ".syntax unified\n"
               "1:\n\t"
               "cmp %[s], %[m_minus_a]\n\t"
               "blt 2f\n\t" PROBE_STEP PROBE_FAULT PROBE_COUNT
               "bne 1b\n\t"
               "b 9f\n"
               "2:\n\t"
               "add %[s], %[s], %[a]\n\t" PROBE_COUNT
               "bne 1b\n"
#elif defined(MULMOD_ASM_RISCV64)
               "1:\n\t"
               "blt %[s], %[m_minus_a], 2f\n\t" PROBE_STEP PROBE_FAULT PROBE_COUNT
               "bnez %[n], 1b\n\t"
               "j 9f\n"
               "2:\n\t"
               "addw %[s], %[s], %[a]\n\t" PROBE_COUNT
               "bnez %[n], 1b\n"
#endif
               "9:"
               : [s] "+r"(s), [n] "+r"(n), [t] "+r"(t), [m_minus_a] "+r"(m_minus_a)
               : [a] "r"(a)
               : "cc");
  return s + t;
#endif
}

#if defined(PROBE_not_called)
std::int32_t (*volatile routine)(std::int32_t, std::int32_t, std::int32_t) = mul_mod_adding;
#endif

int main() {
  volatile std::int32_t a = 719115787, n = 838457136, m = 917919737;
#if defined(PROBE_not_called)
  return routine(a, n, m) == 423286831 ? 0 : 1;
#else
  return mul_mod_adding(a, n, m) == 423286831 ? 0 : 1;
#endif
}
