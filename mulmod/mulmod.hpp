// Product of two residues modulo m <= 2^30 in 32-bit signed arithmetic: no value
// formed ever reaches 2^31.
#pragma once

#include <cstdint>
#include <type_traits>

// a*b mod m, in [0, m), by halving a: the recursion goes down one level per bit
// of a and rebuilds the product on the way back, doubling for every bit and
// adding b for every 1 bit, each step followed by at most one subtraction of m.
// Exact for: a >= 0, 0 <= b < m, 1 <= m <= 2^30.
// No overflow: a doubled or added-to value is the sum of two values below m,
// so below 2m <= 2^31.
// Cost: one call per bit of a, plus one with a = 0; at most 32 calls.
constexpr std::int32_t mul_mod_halving(std::int32_t a, std::int32_t b, std::int32_t m) {
  if (a == 0 || b == 0) {
    return 0;
  }
  const bool odd = a % 2 == 1;
  const std::int32_t half = odd ? (a - 1) / 2 : a / 2;
  std::int32_t t = 2 * mul_mod_halving(half, b, m);
  if (t >= m) {
    t -= m;
  }
  if (odd) {
    t += b;
    if (t >= m) {
      t -= m;
    }
  }
  return t;
}

// a*n mod m, in [0, m), by n additions of a to a running sum, each followed by
// at most one subtraction of m; 0 when n <= 0.
// Exact for: 0 <= a < m, 1 <= m <= 2^31 - 1, any n. (The plain loop, which
// forms s + a before comparing, needs m <= 2^30.)
// No overflow: m - a lies in (0, m]. The sum s is below m between passes; a
// is added only when s < m - a, giving s + a < m, and m - a is subtracted
// only when s >= m - a, giving s + a - m in [0, m).
// Cost: n passes, each one comparison and one addition, as a branch.
//
// Why this shape: each pass waits for the one before, so the loop runs at the
// speed of what a pass carries from s to the next s. With the comparison as a
// predicted branch that is the addition alone; as a select it is two steps.
// Left to themselves, compilers make the select, merge passes where they know
// the operands, or pack the branches tight. So where GNU-style x86 assembly
// is understood (GCC, Clang) the passes are written out: eight to a turn, in
// two columns (the passes that add a, those that subtract m - a), each pass a
// 32-byte block of its addition and the next pass's comparison and branch.
// Elsewhere, and in constant evaluation, the same passes in C++.
// tests/mulmod_loop_shape.py checks the built loop; bench/README.md times it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MULMOD_ADDING_ASM 1
// Pass k of a column, ending in the comparison for pass k + 1 and a jump to
// the other column when that pass needs it.
#define MULMOD_ADD_PASS(k, next) \
  ".p2align 5\n1" #k             \
  ":\n\t"                        \
  "addl %[a], %[s]\n\t"          \
  "cmpl %[m_minus_a], %[s]\n\t"  \
  "jge 2" #next "f\n\t"
#define MULMOD_SUBTRACT_PASS(k, next) \
  ".p2align 5\n2" #k                  \
  ":\n\t"                             \
  "subl %[m_minus_a], %[s]\n\t"       \
  "cmpl %[m_minus_a], %[s]\n\t"       \
  "jl 1" #next "b\n\t"
// GNU as pads 32-bit code with copies of lea %esi, %esi, which chain from pass
// to pass, unless told of a processor with true multi-byte no-ops.
#if defined(__i386__) && !defined(__clang__)
#define MULMOD_ARCH_PUSH ".arch push\n.arch pentiumpro\n\t"
#define MULMOD_ARCH_POP "\n.arch pop"
#else
#define MULMOD_ARCH_PUSH ""
#define MULMOD_ARCH_POP ""
#endif
#endif

// A function of its own, never inlined nor specialised to its operands: the
// program calls this code, whose machine code the tests read.
[[gnu::noinline]] constexpr std::int32_t mul_mod_adding(std::int32_t a, std::int32_t n,
                                                        std::int32_t m) {
  const std::int32_t m_minus_a = m - a;
  std::int32_t s = 0;
#if defined(MULMOD_ADDING_ASM)
  if (!std::is_constant_evaluated()) {
    if (n <= 0) {
      return 0;
    }
    std::int32_t turns = n / 8;
    std::int32_t rest = n % 8;
    asm(MULMOD_ARCH_PUSH
        "testl %[turns], %[turns]\n\t"
        "jz 8f\n\t"
        "cmpl %[m_minus_a], %[s]\n\t"
        "jl 10f\n\t"
        "jmp 20f\n\t"
        MULMOD_ADD_PASS(0, 1) MULMOD_ADD_PASS(1, 2) MULMOD_ADD_PASS(2, 3) MULMOD_ADD_PASS(3, 4)
        MULMOD_ADD_PASS(4, 5) MULMOD_ADD_PASS(5, 6) MULMOD_ADD_PASS(6, 7)
        ".p2align 5\n17:\n\t"  // the turn's last pass: then the next turn's first
        "addl %[a], %[s]\n\t"
        "decl %[turns]\n\t"
        "jz 8f\n\t"
        "cmpl %[m_minus_a], %[s]\n\t"
        "jl 10b\n\t"  // else on into 20
        MULMOD_SUBTRACT_PASS(0, 1) MULMOD_SUBTRACT_PASS(1, 2) MULMOD_SUBTRACT_PASS(2, 3)
        MULMOD_SUBTRACT_PASS(3, 4) MULMOD_SUBTRACT_PASS(4, 5) MULMOD_SUBTRACT_PASS(5, 6)
        MULMOD_SUBTRACT_PASS(6, 7)
        ".p2align 5\n27:\n\t"
        "subl %[m_minus_a], %[s]\n\t"
        "decl %[turns]\n\t"
        "jz 8f\n\t"
        "cmpl %[m_minus_a], %[s]\n\t"
        "jge 20b\n\t"
        "jmp 10b\n"
        "8:\n\t"  // the last n % 8 passes, one to a turn
        "testl %[rest], %[rest]\n\t"
        "jz 9f\n"
        "5:\n\t"
        "cmpl %[m_minus_a], %[s]\n\t"
        "jl 6f\n\t"
        "subl %[m_minus_a], %[s]\n\t"
        "decl %[rest]\n\t"
        "jnz 5b\n\t"
        "jmp 9f\n"
        "6:\n\t"
        "addl %[a], %[s]\n\t"
        "decl %[rest]\n\t"
        "jnz 5b\n"
        "9:" MULMOD_ARCH_POP
        : [s] "+r"(s), [turns] "+r"(turns), [rest] "+r"(rest)
        : [a] "r"(a), [m_minus_a] "r"(m_minus_a)
        : "cc");
    return s;
  }
#endif
  for (std::int32_t pass = 0; pass < n; ++pass) {
    if (s >= m_minus_a) {  // s + a >= m
      s -= m_minus_a;
    } else {
      s += a;
    }
  }
  return s;
}
