// Programs for the tests of mulmod_loop_shape.py. Each has a mul_mod_adding
// for main to call, as mulmod has. Built with PROBE_turn, it is a turn that
// the grammar allows: two columns of eight passes, with the counter in the
// last pass of each. Built with PROBE_cpp, it is the C++ passes as the
// compiler makes them, which the grammar fails. Each other probe is one fault
// in the turn, which the guard must fail by the probe's clause alone. CMake
// reads the table below. Each row gives the probe, its clause, the machines
// that it is built for, and the fault. A machine is the passes column of
// cmake/processors.txt, NAME:64 for its 64-bit builds alone, or all.
// clang-format off
//   PROBE inlined            | own      | all                                              | no mul_mod_adding of its own
//   PROBE empty              | own      | x86,aarch64,arm,riscv64                          | a mul_mod_adding without code
//   PROBE not_called         | called   | all                                              | main calls it through a pointer
//   PROBE indirect_jump      | indirect | all                                              | an indirect jump after the turn
//   PROBE detour             | no-call  | all                                              | a call of a counting loop before the turn
//   PROBE call_after_return  | no-call  | x86:64                                           | a call after a return in the routine's middle
//   PROBE system_call        | no-call  | all                                              | a system call before the turn
//   PROBE breakpoint         | no-call  | all                                              | a breakpoint before the turn
//   PROBE debug_trap         | no-call  | aarch64,riscv64,loongarch64,s390x,mips           | a debug trap
//   PROBE undefined          | no-call  | x86,aarch64,arm,riscv64,s390x                    | an undefined instruction
//   PROBE conditional_trap   | no-call  | x86:64,power,mips                                | a conditional trap (into, on 64-bit x86)
//   PROBE trap_immediate     | no-call  | power,mips                                       | a trap on a constant
//   PROBE flags_write        | no-call  | x86                                              | pushf and popf (the trap flag)
//   PROBE linked_branch      | no-call  | arm,power                                        | a branch that links (bleq, bcl)
//   PROBE linked_condition   | no-call  | power                                            | a branch on cr0 that links (bnel)
//   PROBE relative_address   | indirect | x86:64,aarch64,arm,riscv64,s390x,loongarch64     | a read of pc
//   PROBE relative_load      | indirect | x86:64,aarch64,s390x                             | a load relative to pc
//   PROBE absolute_address   | indirect | x86:64                                           | a 64-bit immediate (movabs)
//   PROBE pc_write           | indirect | arm                                              | a write of pc by another instruction than a branch
//   PROBE execute            | indirect | s390x                                            | ex, which runs another instruction
//   PROBE exception_return   | indirect | aarch64                                          | eretaa, no return to the caller
//   PROBE pushed_return      | indirect | x86                                              | a return to a pushed register
//   PROBE stored_return      | indirect | x86:64                                           | a return to a word stored on the stack
//   PROBE exchanged_return   | indirect | x86:64                                           | a return to a word that cmpxchg stored
//   PROBE thread_read        | indirect | x86,riscv64,power                                | a read through the thread pointer
//   PROBE conditional_pop    | indirect | arm                                              | pc popped in another order, on a condition
//   PROBE privileged         | no-call  | x86,aarch64,arm,riscv64,power,s390x,mips         | privileged
//   PROBE timed_wait         | no-call  | x86                                              | a timed wait (mwaitx)
//   PROBE prefixed_call      | no-call  | x86                                              | a system call behind a prefix objdump shows apart
//   PROBE link_write         | indirect | aarch64,arm,riscv64,power,s390x,mips             | the link register written
//   PROBE link_second        | indirect | aarch64,arm,s390x,mips                           | the link register as a second destination
//   PROBE stack_move         | indirect | aarch64,arm,riscv64,power,s390x,mips             | the stack pointer set from another register
//   PROBE negative_stack     | indirect | x86                                              | the return address overwritten under a negative constant
//   PROBE stack_absolute     | indirect | aarch64,riscv64,power,s390x,mips                 | the stack pointer set to a constant
//   PROBE frame_move         | indirect | aarch64,arm,riscv64,power,s390x,mips             | the frame pointer set from another register, then sp
//   PROBE unread_jump        | indirect | x86,aarch64                                      | a jump the reader does not know (lret)
//   PROBE own_address        | indirect | x86:64,aarch64,riscv64,s390x                     | an address of its own code
//   PROBE unread_back_edge   | one-loop | aarch64,power,s390x                              | a loop by a branch of no clause
//   PROBE no_loop            | loop     | all                                              | no loop at all
//   PROBE second_loop        | one-loop | all                                              | a loop of its own before the turn
//   PROBE loop_instruction   | one-loop | x86                                              | a loop of x86's loop instruction before the turn
//   PROBE repeated           | one-loop | x86                                              | a rep string instruction before the turn
//   PROBE unplain            | plain    | x86,aarch64,arm,riscv64,power,s390x,mips         | an instruction that is no plain one, before the turn
//   PROBE hinted_outside     | plain    | x86,power                                        | a branch with a static hint, before the turn
//   PROBE consistent_branch  | plain    | aarch64                                          | a branch with a hint (bc.eq), before the turn
//   PROBE unknown_flow       | plain    | s390x,mips                                       | a branch the reader does not know (bprp, beql), before the turn
//   PROBE sve                | plain    | aarch64                                          | an SVE register written, before the turn
//   PROBE shadow_stack       | plain    | x86                                              | setssbsy, before the turn
//   PROBE reserved_outside   | plain    | x86                                              | a reserved hint that objdump shows as a nop, before the turn
//   PROBE pause_outside      | plain    | x86,aarch64,arm,riscv64,power,mips               | pause or yield, before the turn
//   PROBE trapping_add       | plain    | mips                                             | an add that traps on overflow, before the turn
//   PROBE zero_write         | plain    | riscv64                                          | a write of the zero register (a hint), before the turn
//   PROBE stack_writeback    | plain    | power                                            | the stack pointer moved by a register (ldux)
//   PROBE other_write        | others   | all                                              | a move of a into another register
//   PROBE select             | others   | all                                              | a select (cmov, csel, it, czero, isel, locr, movn)
//   PROBE carry              | others   | x86,aarch64,arm                                  | an add with carry into s
//   PROBE borrow             | others   | x86,aarch64,arm                                  | a subtract with borrow from s
//   PROBE set                | others   | all                                              | the flags set into a register
//   PROBE csinc              | others   | aarch64                                          | a conditional increment
//   PROBE predicated         | others   | arm                                              | an it block and its predicated step
//   PROBE pause              | others   | x86,aarch64,arm,riscv64,power,mips               | pause or yield
//   PROBE hint_nop           | others   | x86                                              | a reserved hint that objdump shows as a nop
//   PROBE hinted_branch      | others   | power                                            | a branch with a static hint (bge-)
//   PROBE hint_prefix        | others   | x86                                              | a branch with a static hint prefix (3e)
//   PROBE segment_prefix     | others   | x86                                              | a no-op with a segment prefix (64)
//   PROBE segment_step       | others   | x86                                              | a comparison with a segment prefix (65)
//   PROBE reserved_hint      | others   | arm                                              | a reserved hint that objdump shows as a nop
//   PROBE ssnop              | others   | mips                                             | ssnop, not the machine's nop, in delay slots
//   PROBE ehb                | others   | mips                                             | ehb, not the machine's nop, in delay slots
//   PROBE fence              | others   | x86,aarch64,arm,riscv64,power,mips,loongarch64   | a fence
//   PROBE stack_counter      | memory   | x86                                              | a read-modify-write of the stack
//   PROBE stack_step         | memory   | x86                                              | a step from the stack
//   PROBE other_step         | one-s    | all                                              | a step of another register
//   PROBE double_step        | one-s    | all                                              | s added to itself
//   PROBE second_operand     | one-s    | all                                              | a step that subtracts a, not m - a
//   PROBE zero_step          | one-s    | aarch64,riscv64                                  | a step of the zero register
//   PROBE half_steps         | one-s    | x86,aarch64,arm,power,s390x,mips                 | two steps a pass
//   PROBE counter_on_s       | counter  | all                                              | a constant added to s
//   PROBE counter_on_operand | counter  | all                                              | a counter step of m - a
//   PROBE two_counters       | counter  | all                                              | a second counter
//   PROBE wide_step          | width    | x86:64,aarch64,riscv64,s390x,mips:64,loongarch64 | wide step
//   PROBE wide_comparison    | width    | x86:64,aarch64,power,s390x                       | the comparison on 64 bits
//   PROBE wide_counter       | width    | x86:64,aarch64,riscv64,loongarch64               | 64-bit counter step
//   PROBE register_branch    | others   | x86                                              | the counter's branch on its register (jecxz)
//   PROBE two_steps          | pass     | all                                              | a second step in the pass
//   PROBE three_no_ops       | pass     | all                                              | three no-ops in the pass
//   PROBE second_comparison  | pass     | all                                              | a second comparison of s
//   PROBE parity_branch      | pass     | all                                              | a branch to the next instruction
//   PROBE always_taken       | pass     | all                                              | a jump to the next instruction
//   PROBE undoing_counters   | pass     | all                                              | counter steps that undo each other
//   PROBE spin               | pass     | all                                              | a loop of the counter within the pass
//   PROBE fall_through       | pass     | all                                              | a comparison on the fall-through alone
//   PROBE flags_of_step      | pass     | x86,aarch64,arm,power,s390x,mips                 | a branch on the step flags
//   PROBE forward_jump       | pass     | all                                              | the last pass's jump forward
//   PROBE branch_to_no_op    | pass     | x86                                              | a branch to a no-op before the other column's step
//   PROBE one_way            | pass     | all                                              | a branch whose two ways reach the same step
//   PROBE short_turn         | turn     | all                                              | seven passes a turn
//   PROBE entry_mid_pass     | entry    | all                                              | the turn entered at a comparison
//   PROBE dead_end           | no-call  | all                                              | a trap after the turn, before the return
// clang-format on
// The probes are disassembled, never run.
#include <cstdint>
#include <type_traits>

namespace shipped {
#include "mulmod/mulmod.hpp"
}

#define PROBE_FAULT ""         // after the step of the first subtracting pass
#define PROBE_FALL ""          // after the branch of the first adding pass
#define PROBE_BEFORE ""        // before the turn
#define PROBE_AFTER ""         // after the turn
#define PROBE_LAST_JUMP ""     // at the end of the last adding pass
#define PROBE_FIRST_GE "21f"   // where the first adding pass branches
#define PROBE_BEFORE_21 ""     // before the second subtracting pass
#define PROBE_SHORT_ADD(k, n)  // the seventh pass of each column, left out
#define PROBE_SHORT_SUB(k, n)  //   by PROBE_short_turn
#define P_CMP_AFTER(k) P_CMP   // the comparison after the step of pass k
#define P_CMP0 P_CMP_AFTER(0)  // after the first step of a column

// Each machine's instructions: the steps, the comparison, the branches, the
// counter step, and each fault.
#if defined(MULMOD_ASM_X86)
#define P_START ""
#define P_T "+q"  // a register with a low byte, for setl
#define P_ADD "addl %[a], %[s]\n\t"
#define P_SUB "subl %[m_minus_a], %[s]\n\t"
#define P_CMP "cmpl %[m_minus_a], %[s]\n\t"
#define P_GE(l) "jge " l "\n\t"
#define P_LT(l) "jl " l "\n\t"
#define P_COUNT "subl $1, %[n]\n\t"
#define P_EXIT(l) "jz " l "\n\t"
#define P_JUMP(l) "jmp " l "\n\t"
#define P_NOP "nop\n\t"
#if defined(__x86_64__)
#define P_WIDE_STEP "subq %q[m_minus_a], %q[s]\n\t"
#define P_WIDE_COMPARISON "cmpq %q[m_minus_a], %q[s]\n\t"
#define P_WIDE_COUNT "subq $1, %q[n]\n\t"
#define P_INDIRECT "jmp *%q[t]\n\t"
#define P_STACK_COUNTER "addl $1, -8(%%rsp)\n\t"
#define P_STACK_STEP "addl -8(%%rsp), %[s]\n\t"
#else
#define P_INDIRECT "jmp *%[t]\n\t"
#define P_STACK_COUNTER "addl $1, -8(%%esp)\n\t"
#define P_STACK_STEP "addl -8(%%esp), %[s]\n\t"
#endif
#define P_MOVE "movl %[a], %[t]\n\t"
#define P_SELECT "cmovl %[a], %[t]\n\t"
#define P_CARRY "adcl %[a], %[s]\n\t"
#define P_BORROW "sbbl %[a], %[s]\n\t"
#define P_SET "setl %b[t]\n\t"
#define P_PAUSE "pause\n\t"
#define P_FENCE "lfence\n\t"
#if defined(__x86_64__)
#define P_SYSCALL "syscall\n\t"
#define P_UNREAD_JUMP "lretq\n\t"
#else
#define P_SYSCALL "int $0x80\n\t"
#define P_UNREAD_JUMP "lret\n\t"
#endif
#define P_SECOND_OPERAND "subl %[a], %[s]\n\t"
#define P_OWN_ADDRESS "lea 10f(%%rip), %q[t]\n\t"
#define P_HINT_PREFIX ".byte 0x3e\n\tjge 3f\n3:\n\t"
#define P_HINT_NOP ".byte 0x0f, 0x18, 0x3c, 0x24\n\t"  // 0f 18 /7, where prefetchit0 is
#define P_OTHER_STEP "addl %[a], %[t]\n\t"
#define P_DOUBLE "addl %[s], %[s]\n\t"
#define P_ON_S "addl $1, %[s]\n\t"
#define P_ON_OPERAND "subl $1, %[m_minus_a]\n\t"
#define P_SECOND_COUNTER "subl $1, %[t]\n\t"
#define P_PARITY "jp 3f\n3:\n\t"
#define P_UNDO "addl $1, %[n]\n\tsubl $1, %[n]\n\t"
#define P_SPIN "4:\n\tsubl $1, %[n]\n\tjnz 4b\n\t"
#define P_TSPIN "4:\n\tsubl $1, %[t]\n\tjnz 4b\n\t"
#define P_TRAP "ud2\n\t"
#define P_BREAKPOINT "int3\n\t"
#define P_UNDEFINED ".byte 0x0f, 0xb9, 0xc0\n\t"  // ud1 %eax, %eax
#define P_CONDITIONAL_TRAP ".byte 0xce\n\t"       // into, which 64-bit code does not have
#define P_FLAGS_WRITE "pushf\n\tpopf\n\t"
#define P_PRIVILEGED "smsw %[t]\n\t"
#if defined(__x86_64__)
#define P_UNPLAIN "mov %%cr0, %q[t]\n\t"  // a control register
#else
#define P_UNPLAIN "mov %%cr0, %[t]\n\t"
#endif
#define P_HINTED_OUTSIDE ".byte 0x3e\n\tjge 7f\n7:\n\t"
#define P_SHADOW_STACK ".byte 0xf3, 0x0f, 0x01, 0xe8\n\t"  // setssbsy, the kernel's alone
#define P_RESERVED_OUTSIDE ".byte 0x0f, 0x19, 0xc0\n\t"    // a reserved hint, shown as nop
#if defined(__x86_64__)
#define P_NEGATIVE_STACK \
  "sub $-16, %%rsp\n\tpush %%rax\n\tpush %%rdx\n\tadd $-16, %%rsp\n\tpop %%rcx\n\tpop %%rcx\n\t"
#else
#define P_NEGATIVE_STACK \
  "sub $-16, %%esp\n\tpush %%eax\n\tpush %%edx\n\tadd $-16, %%esp\n\tpop %%ecx\n\tpop %%ecx\n\t"
#endif
#define P_PREFIXED_CALL ".byte 0x65, 0x0f, 0x05\n\t"      // gs syscall
#define P_TIMED_WAIT ".byte 0x0f, 0x01, 0xfb\n\t"         // mwaitx
#define P_SEGMENT_NOP ".byte 0x64, 0x0f, 0x1f, 0x00\n\t"  // nopl %fs:(%rax)
#define P_SEGMENT ".byte 0x65\n\t"                        // gs, on the comparison after it
#define P_CMP_T "cmpl %[t], %[s]\n\t"
#if defined(__x86_64__)
#define P_RELATIVE_ADDRESS "lea 0x4000(%%rip), %q[t]\n\t"
#define P_RELATIVE_LOAD "movl 0x4000(%%rip), %[t]\n\t"
#define P_ABSOLUTE_ADDRESS "movabs $0x123456789, %q[t]\n\t"
#define P_PUSHED_RETURN "push %q[t]\n\tret\n\t"
#define P_STORED_RETURN "movq %q[t], (%%rsp)\n\tret\n\t"
#define P_EXCHANGED_RETURN "cmpxchgq %q[t], (%%rsp)\n\tret\n\t"
#define P_THREAD_READ "movl %%fs:0, %[t]\n\t"
#else
#define P_THREAD_READ "movl %%gs:0, %[t]\n\t"
#define P_PUSHED_RETURN "push %[t]\n\tret\n\t"
#endif
#define P_REGISTER_EXIT(l) "jecxz " l "\n\t"
#define P_REGISTER_N "+c"  // the register that jecxz reads
#elif defined(MULMOD_ASM_AARCH64)
#define P_SYSCALL "svc #0\n\t"
#define P_UNREAD_JUMP "ret x16\n\t"
#define P_UNREAD_BACK_EDGE "4:\n\tsubs %w[t], %w[t], #1\n\tb.eq 5f\n\tb.al 4b\n5:\n\t"
#define P_SECOND_OPERAND "sub %w[s], %w[s], %w[a]\n\t"
#define P_OWN_ADDRESS "adr %x[t], 10f\n\t"
#define P_ZERO_STEP "add %w[s], %w[s], wzr\n\t"
#define P_START ""
#define P_ADD "add %w[s], %w[s], %w[a]\n\t"
#define P_SUB "sub %w[s], %w[s], %w[m_minus_a]\n\t"
#define P_CMP "cmp %w[s], %w[m_minus_a]\n\t"
#define P_GE(l) "b.ge " l "\n\t"
#define P_LT(l) "b.lt " l "\n\t"
#define P_COUNT "subs %w[n], %w[n], #1\n\t"
#define P_EXIT(l) "b.eq " l "\n\t"
#define P_JUMP(l) "b " l "\n\t"
#define P_NOP "nop\n\t"
#define P_WIDE_STEP "sub %x[s], %x[s], %x[m_minus_a]\n\t"
#define P_WIDE_COUNT "subs %x[n], %x[n], #1\n\t"
#define P_WIDE_COMPARISON "cmp %x[s], %x[m_minus_a]\n\t"
#define P_INDIRECT "br %x[t]\n\t"
#define P_MOVE "mov %w[t], %w[a]\n\t"
#define P_SELECT "csel %w[t], %w[t], %w[a], lt\n\t"
#define P_CARRY "adc %w[s], %w[s], %w[a]\n\t"
#define P_BORROW "sbc %w[s], %w[s], %w[a]\n\t"
#define P_SET "cset %w[t], lt\n\t"
#define P_CSINC "csinc %w[t], %w[t], %w[a], lt\n\t"
#define P_PAUSE "yield\n\t"
#define P_FENCE "dmb ish\n\t"
#define P_OTHER_STEP "add %w[t], %w[t], %w[a]\n\t"
#define P_DOUBLE "add %w[s], %w[s], %w[s]\n\t"
#define P_ON_S "add %w[s], %w[s], #1\n\t"
#define P_ON_OPERAND "sub %w[m_minus_a], %w[m_minus_a], #1\n\t"
#define P_SECOND_COUNTER "sub %w[t], %w[t], #1\n\t"
#define P_PARITY "b.vs 3f\n3:\n\t"
#define P_UNDO "add %w[n], %w[n], #1\n\tsub %w[n], %w[n], #1\n\t"
#define P_SPIN "4:\n\tsubs %w[n], %w[n], #1\n\tb.ne 4b\n\t"
#define P_TSPIN "4:\n\tsubs %w[t], %w[t], #1\n\tb.ne 4b\n\t"
#define P_TRAP "brk #0\n\t"
#define P_BREAKPOINT "brk #1\n\t"
#define P_DEBUG_TRAP "hlt #0\n\t"
#define P_UNDEFINED "udf #0\n\t"
#define P_RELATIVE_ADDRESS "adrp %x[t], 10f\n\t"
#define P_RELATIVE_LOAD "ldr %w[t], 10f\n\t"
#define P_EXCEPTION_RETURN ".inst 0xd69f0bff\n\t"  // eretaa
#define P_PRIVILEGED "mrs %x[t], midr_el1\n\t"
#define P_LINK_WRITE "mov x30, x30\n\t"
#define P_UNPLAIN ".inst 0xb8200041\n\t"  // ldadd w0, w1, [x2], an atomic
#define P_LINK_SECOND "ldnp x9, x30, [%x[t]]\n\t"
#define P_STACK_MOVE "mov sp, %x[t]\n\t"
#define P_CONSISTENT ".arch_extension hbc\n\tbc.eq 7f\n7:\n\t"
#define P_SVE ".arch_extension sve\n\tmov z0.d, %x[t]\n\t"
#define P_STACK_ABSOLUTE "mov sp, #4096\n\t"
#define P_FRAME_MOVE "mov x29, %x[t]\n\tmov sp, x29\n\t"
#define P_CMP_T "cmp %w[s], %w[t]\n\t"
#elif defined(MULMOD_ASM_ARM)
#define P_SYSCALL "svc #0\n\t"
#define P_SECOND_OPERAND "sub %[s], %[s], %[a]\n\t"
#define P_START ".syntax unified\n\t"
#define P_ADD "add %[s], %[s], %[a]\n\t"
#define P_SUB "sub %[s], %[s], %[m_minus_a]\n\t"
#define P_CMP "cmp %[s], %[m_minus_a]\n\t"
#define P_GE(l) "bge " l "\n\t"
#define P_LT(l) "blt " l "\n\t"
#define P_COUNT "subs %[n], %[n], #1\n\t"
#define P_EXIT(l) "beq " l "\n\t"
#define P_JUMP(l) "b " l "\n\t"
#define P_NOP "nop\n\t"
#define P_INDIRECT "bx %[t]\n\t"
#define P_MOVE "mov %[t], %[a]\n\t"
#define P_SELECT "it lt\n\tmovlt %[t], %[a]\n\t"
#define P_CARRY "adc %[s], %[s], %[a]\n\t"
#define P_BORROW "sbc %[s], %[s], %[a]\n\t"
#define P_SET "mrs %[t], apsr\n\t"
#define P_PREDICATED "it ge\n\taddge %[s], %[s], %[a]\n\t"
#if __ARM_ARCH >= 7
#define P_PAUSE "yield\n\t"
#define P_FENCE "dmb ish\n\t"
#else  // ARMv5TE has neither: yield by its encoding, the barrier by CP15
#define P_PAUSE ".inst 0xe320f001\n\t"
#define P_FENCE "mcr p15, 0, r0, c7, c10, 4\n\t"
#endif
#define P_OTHER_STEP "add %[t], %[t], %[a]\n\t"
#define P_DOUBLE "add %[s], %[s], %[s]\n\t"
#define P_ON_S "add %[s], %[s], #1\n\t"
#define P_ON_OPERAND "sub %[m_minus_a], %[m_minus_a], #1\n\t"
#define P_SECOND_COUNTER "sub %[t], %[t], #1\n\t"
#define P_PARITY "bvs 3f\n3:\n\t"
#define P_UNDO "add %[n], %[n], #1\n\tsub %[n], %[n], #1\n\t"
#define P_SPIN "4:\n\tsubs %[n], %[n], #1\n\tbne 4b\n\t"
#define P_TSPIN "4:\n\tsubs %[t], %[t], #1\n\tbne 4b\n\t"
#define P_TRAP "udf #0\n\t"
#define P_BREAKPOINT "bkpt #0\n\t"
#define P_UNDEFINED "udf #1\n\t"
#define P_LINKED_BRANCH "it eq\n\tbleq 3f\n3:\n\t"
#define P_RELATIVE_ADDRESS "mov %[t], pc\n\t"
#define P_PRIVILEGED "mrc p15, 0, %[t], c0, c0, 0\n\t"
#define P_LINK_WRITE "mov lr, lr\n\t"
#define P_UNPLAIN "mrs %[t], SPSR\n\t"
#define P_LINK_SECOND "umull %[t], lr, %[t], %[t]\n\t"
#define P_STACK_MOVE "mov sp, %[t]\n\t"
#define P_FRAME_MOVE "mov r11, %[t]\n\tmov sp, r11\n\t"
#if defined(__thumb__)
#define P_PC_WRITE "subs pc, lr, #0\n\t"
#define P_RESERVED_HINT ".inst.n 0xbf60\n\t"                          // hint #6
#define P_CONDITIONAL_POP ".inst.n 0xbf18\n\t.inst.w 0xe93d8000\n\t"  // it ne; ldmdbne sp!, {pc}
#else
#define P_PC_WRITE "orr pc, pc, %[t]\n\t"
#define P_RESERVED_HINT ".inst 0xe320f006\n\t"    // hint #6
#define P_CONDITIONAL_POP ".inst 0x193d8000\n\t"  // ldmdbne sp!, {pc}
#endif
#define P_CMP_T "cmp %[s], %[t]\n\t"
#elif defined(MULMOD_ASM_RISCV64)
#define P_START ""
#define P_ADD "addw %[s], %[s], %[a]\n\t"
#define P_SUB "subw %[s], %[s], %[m_minus_a]\n\t"
#define P_CMP ""  // the branches compare
#define P_AGAIN "blt %[s], %[m_minus_a], 3f\n3:\n\t"
#define P_GE(l) "bge %[s], %[m_minus_a], " l "\n\t"
#define P_LT(l) "blt %[s], %[m_minus_a], " l "\n\t"
#define P_COUNT "addiw %[n], %[n], -1\n\t"
#define P_EXIT(l) "beqz %[n], " l "\n\t"
#define P_JUMP(l) "j " l "\n\t"
#define P_NOP "nop\n\t"
#define P_WIDE_STEP "sub %[s], %[s], %[m_minus_a]\n\t"
#define P_WIDE_COUNT "addi %[n], %[n], -1\n\t"
#define P_INDIRECT "jr %[t]\n\t"
#define P_MOVE "mv %[t], %[a]\n\t"
#define P_SELECT \
  ".option push\n\t.option arch, +zicond\n\tczero.eqz %[t], %[t], %[a]\n\t.option pop\n\t"
#define P_SET "slt %[t], %[s], %[m_minus_a]\n\t"
#define P_PAUSE ".4byte 0x0100000f\n\t"  // pause (Zihintpause)
#define P_FENCE "fence\n\t"
#define P_SYSCALL "ecall\n\t"
#define P_SECOND_OPERAND "subw %[s], %[s], %[a]\n\t"
#define P_OWN_ADDRESS "lla %[t], 10f\n\t"
#define P_ZERO_STEP "addw %[s], %[s], zero\n\t"
#define P_OTHER_STEP "addw %[t], %[t], %[a]\n\t"
#define P_DOUBLE "addw %[s], %[s], %[s]\n\t"
#define P_ON_S "addiw %[s], %[s], 1\n\t"
#define P_ON_OPERAND "addiw %[m_minus_a], %[m_minus_a], -1\n\t"
#define P_SECOND_COUNTER "addiw %[t], %[t], -1\n\t"
#define P_PARITY "bltu %[s], %[s], 3f\n3:\n\t"
#define P_UNDO "addiw %[n], %[n], 1\n\taddiw %[n], %[n], -1\n\t"
#define P_SPIN "4:\n\taddiw %[n], %[n], -1\n\tbnez %[n], 4b\n\t"
#define P_TSPIN "4:\n\taddiw %[t], %[t], -1\n\tbnez %[t], 4b\n\t"
#define P_TRAP "unimp\n\t"
#define P_BREAKPOINT ".option push\n\t.option norvc\n\tebreak\n\t.option pop\n\t"
#define P_DEBUG_TRAP "c.ebreak\n\t"
#define P_UNDEFINED "c.unimp\n\t"
#define P_RELATIVE_ADDRESS "auipc %[t], 0\n\t"
#define P_PRIVILEGED "rdcycle %[t]\n\t"
#define P_LINK_WRITE "mv ra, ra\n\t"
#define P_UNPLAIN "lr.w %[t], (sp)\n\t"  // a load-reserved
#define P_STACK_MOVE "mv sp, %[t]\n\t"
#define P_ZERO_WRITE "add zero, zero, %[t]\n\t"  // a hint
#define P_STACK_ABSOLUTE "li sp, 4096\n\t"
#define P_FRAME_MOVE "mv s0, %[t]\n\tmv sp, s0\n\t"
#define P_THREAD_READ "lw %[t], 0(tp)\n\t"
#elif defined(MULMOD_ASM_LOONGARCH64)
#define P_START ""
#define P_ADD "add.w %[s], %[s], %[a]\n\t"
#define P_SUB "sub.w %[s], %[s], %[m_minus_a]\n\t"
#define P_CMP ""  // the branches compare
#define P_AGAIN "blt %[s], %[m_minus_a], 3f\n3:\n\t"
#define P_GE(l) "bge %[s], %[m_minus_a], " l "\n\t"
#define P_LT(l) "blt %[s], %[m_minus_a], " l "\n\t"
#define P_COUNT "addi.w %[n], %[n], -1\n\t"
#define P_EXIT(l) "beqz %[n], " l "\n\t"
#define P_JUMP(l) "b " l "\n\t"
#define P_NOP "nop\n\t"
#define P_WIDE_STEP "sub.d %[s], %[s], %[m_minus_a]\n\t"
#define P_WIDE_COUNT "addi.d %[n], %[n], -1\n\t"
#define P_INDIRECT "jr %[t]\n\t"
#define P_MOVE "move %[t], %[a]\n\t"
#define P_SELECT "maskeqz %[t], %[t], %[a]\n\t"
#define P_SET "slt %[t], %[s], %[m_minus_a]\n\t"
#define P_FENCE "dbar 0\n\t"
#define P_SYSCALL "syscall 0\n\t"
#define P_SECOND_OPERAND "sub.w %[s], %[s], %[a]\n\t"
#define P_OTHER_STEP "add.w %[t], %[t], %[a]\n\t"
#define P_DOUBLE "add.w %[s], %[s], %[s]\n\t"
#define P_ON_S "addi.w %[s], %[s], 1\n\t"
#define P_ON_OPERAND "addi.w %[m_minus_a], %[m_minus_a], -1\n\t"
#define P_SECOND_COUNTER "addi.w %[t], %[t], -1\n\t"
#define P_PARITY "bltu %[s], %[s], 3f\n3:\n\t"
#define P_UNDO "addi.w %[n], %[n], 1\n\taddi.w %[n], %[n], -1\n\t"
#define P_SPIN "4:\n\taddi.w %[n], %[n], -1\n\tbnez %[n], 4b\n\t"
#define P_TSPIN "4:\n\taddi.w %[t], %[t], -1\n\tbnez %[t], 4b\n\t"
#define P_TRAP "break 0\n\t"
#define P_BREAKPOINT "break 1\n\t"
#define P_DEBUG_TRAP "dbcl 0\n\t"
#define P_RELATIVE_ADDRESS "pcaddi %[t], 0\n\t"
#elif defined(MULMOD_ASM_POWER)
#define P_SYSCALL "sc\n\t"
#define P_UNREAD_BACK_EDGE "4:\n\taddi %[t], %[t], -1\n\tcmpwi 1, %[t], 0\n\tbne 1, 4b\n\t"
#define P_SECOND_OPERAND "subf %[s], %[a], %[s]\n\t"
#define P_START ""
#define P_RW "+b"  // not r0, which addi reads as 0
#define P_ADD "add %[s], %[s], %[a]\n\t"
#define P_SUB "subf %[s], %[m_minus_a], %[s]\n\t"
#define P_CMP "cmpw %[s], %[m_minus_a]\n\t"
#if defined(PROBE_hinted_branch)
#define P_GE(l) "bge- " l "\n\t"  // a static hint: not taken
#else
#define P_GE(l) "bge " l "\n\t"
#endif
#define P_LT(l) "blt " l "\n\t"
#define P_COUNT "addic. %[n], %[n], -1\n\t"
#define P_EXIT(l) "beq " l "\n\t"
#define P_JUMP(l) "b " l "\n\t"
#define P_NOP "nop\n\t"
#define P_WIDE_COMPARISON "cmpd %[s], %[m_minus_a]\n\t"
#define P_INDIRECT "mtctr %[t]\n\tbctr\n\t"
#define P_MOVE "mr %[t], %[a]\n\t"
#define P_SELECT "isel %[t], %[t], %[a], 0\n\t"
#define P_SET "mfcr %[t]\n\t"
#define P_PAUSE "or 27, 27, 27\n\t"  // yield
#define P_FENCE "sync\n\t"
#define P_OTHER_STEP "add %[t], %[t], %[a]\n\t"
#define P_DOUBLE "add %[s], %[s], %[s]\n\t"
#define P_ON_S "addi %[s], %[s], 1\n\t"
#define P_ON_OPERAND "addi %[m_minus_a], %[m_minus_a], -1\n\t"
#define P_SECOND_COUNTER "addi %[t], %[t], -1\n\t"
#define P_PARITY "bso 3f\n3:\n\t"
#define P_UNDO "addi %[n], %[n], 1\n\taddi %[n], %[n], -1\n\t"
#define P_SPIN "4:\n\taddic. %[n], %[n], -1\n\tbne 4b\n\t"
#define P_TSPIN "4:\n\taddic. %[t], %[t], -1\n\tbne 4b\n\t"
#define P_TRAP "trap\n\t"
#define P_BREAKPOINT "tw 31, 0, 0\n\t"
#define P_CONDITIONAL_TRAP "tweq %[t], %[a]\n\t"
#define P_TRAP_IMMEDIATE "tdgti %[t], 0\n\t"
#define P_LINKED_BRANCH "bcl 20, 31, 3f\n3:\n\t"
#define P_LINKED_CONDITION "bnel 3f\n3:\n\t"
#define P_PRIVILEGED "mfpvr %[t]\n\t"
#define P_LINK_WRITE "mflr 0\n\tmtlr 0\n\t"
#define P_UNPLAIN "or 1, 1, 1\n\t"  // a priority hint (mr r1, r1)
#define P_HINTED_OUTSIDE "bgt- 7f\n7:\n\t"
#define P_STACK_MOVE "mr 1, %[t]\n\t"
#define P_STACK_WRITEBACK "ldux %[t], 1, %[t]\n\t"  // r1 moved by a register
#define P_STACK_ABSOLUTE "li 1, 4096\n\t"
#define P_FRAME_MOVE "mr 31, %[t]\n\tmr 1, 31\n\t"
#define P_THREAD_READ "lwz %[t], 0(13)\n\t"
#define P_CMP_T "cmpw %[s], %[t]\n\t"
#elif defined(MULMOD_ASM_S390X)
#define P_SYSCALL "svc 0\n\t"
#define P_UNREAD_BACK_EDGE "4:\n\tahi %[t], -1\n\tcijnl %[t], 1, 4b\n\t"
#define P_SECOND_OPERAND "sr %[s], %[a]\n\t"
#define P_OWN_ADDRESS "larl %[t], 10f\n\t"
#define P_START ""
#define P_ADD "ar %[s], %[a]\n\t"
#define P_SUB "sr %[s], %[m_minus_a]\n\t"
#define P_CMP "cr %[s], %[m_minus_a]\n\t"
#define P_GE(l) "jhe " l "\n\t"
#define P_LT(l) "jl " l "\n\t"
#define P_COUNT "ahi %[n], -1\n\t"
#define P_EXIT(l) "je " l "\n\t"
#define P_JUMP(l) "j " l "\n\t"
#define P_NOP "nopr %%r7\n\t"
#define P_WIDE_STEP "sgr %[s], %[m_minus_a]\n\t"
#define P_WIDE_COMPARISON "cgr %[s], %[m_minus_a]\n\t"
#define P_INDIRECT "br %[t]\n\t"
#define P_MOVE "lr %[t], %[a]\n\t"
#define P_SELECT "locrl %[t], %[a]\n\t"
#define P_SET "ipm %[t]\n\t"
#define P_OTHER_STEP "ar %[t], %[a]\n\t"
#define P_DOUBLE "ar %[s], %[s]\n\t"
#define P_ON_S "ahi %[s], 1\n\t"
#define P_ON_OPERAND "ahi %[m_minus_a], -1\n\t"
#define P_SECOND_COUNTER "ahi %[t], -1\n\t"
#define P_PARITY "jo 3f\n3:\n\t"
#define P_UNDO "ahi %[n], 1\n\tahi %[n], -1\n\t"
#define P_SPIN "4:\n\tahi %[n], -1\n\tjne 4b\n\t"
#define P_TSPIN "4:\n\tahi %[t], -1\n\tjne 4b\n\t"
#define P_TRAP "trap2\n\t"
#define P_BREAKPOINT "trap2\n\t"
#define P_DEBUG_TRAP "mc 0, 0\n\t"
#define P_UNDEFINED "trap4 0(%%r15)\n\t"
#define P_RELATIVE_ADDRESS "larl %[t], .+0x10000\n\t"
#define P_RELATIVE_LOAD "lrl %[t], .+0x10000\n\t"
#define P_EXECUTE "ex %[t], 0(%[a])\n\t"
#define P_PRIVILEGED "cite %[t], 0\n\t"
#define P_LINK_WRITE "lgr %%r14, %%r14\n\t"
#define P_UNPLAIN "stck 0(%%r15)\n\t"                  // the clock, read
#define P_LINK_SECOND "lmg %%r15, %%r14, 0(%%r1)\n\t"  // a range that wraps to r14
#define P_STACK_MOVE "lgr %%r15, %[t]\n\t"
#define P_UNKNOWN_FLOW ".machine push\n\t.machine zEC12\n\tbprp 0, 7f, 7f\n7:\n\t.machine pop\n\t"
#define P_STACK_ABSOLUTE "lghi %%r15, 4096\n\t"
#define P_FRAME_MOVE "lgr %%r11, %[t]\n\tlgr %%r15, %%r11\n\t"
#define P_CMP_T "cr %[s], %[t]\n\t"
#elif defined(MULMOD_ASM_MIPS)  // with its delay slots filled by nops
#define P_SYSCALL "syscall\n\t"
#define P_SECOND_OPERAND "subu %[s], %[s], %[a]\n\t"
#define P_START ".set noreorder\n\t"
#define P_END ".set reorder\n\t"
#define P_FLAG , [f] "=&r"(f)  // the register slt sets
#define P_ADD "addu %[s], %[s], %[a]\n\t"
#define P_SUB "subu %[s], %[s], %[m_minus_a]\n\t"
#define P_CMP "slt %[f], %[s], %[m_minus_a]\n\t"
#if defined(PROBE_ssnop)
#define P_GE(l) "beqz %[f], " l "\n\tssnop\n\t"  // an issue barrier in the slot
#elif defined(PROBE_ehb)
#define P_GE(l) "beqz %[f], " l "\n\tehb\n\t"  // a hazard barrier in the slot
#else
#define P_GE(l) "beqz %[f], " l "\n\tnop\n\t"
#endif
#define P_LT(l) "bnez %[f], " l "\n\tnop\n\t"
#define P_COUNT "addiu %[n], %[n], -1\n\t"
#define P_EXIT(l) "beqz %[n], " l "\n\tnop\n\t"
#define P_JUMP(l) "b " l "\n\tnop\n\t"
#define P_NOP "nop\n\t"
#if defined(__mips64)
#define P_WIDE_STEP "dsubu %[s], %[s], %[m_minus_a]\n\t"
#endif
#define P_INDIRECT "jr %[t]\n\tnop\n\t"
#define P_MOVE "move %[t], %[a]\n\t"
#define P_SELECT "movn %[t], %[a], %[f]\n\t"
#define P_SET "sltiu %[t], %[a], 1\n\t"
#define P_PAUSE "pause\n\t"
#define P_FENCE "sync\n\t"
#define P_OTHER_STEP "addu %[t], %[t], %[a]\n\t"
#define P_DOUBLE "addu %[s], %[s], %[s]\n\t"
#define P_ON_S "addiu %[s], %[s], 1\n\t"
#define P_ON_OPERAND "addiu %[m_minus_a], %[m_minus_a], -1\n\t"
#define P_SECOND_COUNTER "addiu %[t], %[t], -1\n\t"
#define P_PARITY "bnez %[t], 3f\n\tnop\n3:\n\t"
#define P_UNDO "addiu %[n], %[n], 1\n\taddiu %[n], %[n], -1\n\t"
#define P_SPIN "4:\n\taddiu %[n], %[n], -1\n\tbnez %[n], 4b\n\tnop\n\t"
#define P_TSPIN "4:\n\taddiu %[t], %[t], -1\n\tbnez %[t], 4b\n\tnop\n\t"
#define P_TRAP "break\n\t"
#define P_BREAKPOINT "break 1\n\t"
#define P_DEBUG_TRAP "sdbbp\n\t"
#define P_CONDITIONAL_TRAP "teq %[t], %[a]\n\t"
#define P_TRAP_IMMEDIATE "tnei %[t], 0\n\t"
#define P_PRIVILEGED "rdhwr %[t], $29\n\t"
#define P_LINK_WRITE "move $ra, $ra\n\t"
#define P_UNPLAIN "ssnop\n\t"
#define P_LINK_SECOND "sc $ra, 0($sp)\n\t"  // which writes its flag into ra
#define P_STACK_MOVE "move $sp, %[t]\n\t"
#define P_UNKNOWN_FLOW \
  ".set push\n\t.set noreorder\n\tbeql %[t], %[t], 7f\n\tnop\n7:\n\t.set pop\n\t"
#define P_TRAPPING_ADD "add %[t], %[t], %[t]\n\t"  // which traps on overflow
#define P_STACK_ABSOLUTE "li $sp, 4096\n\t"
#define P_FRAME_MOVE "move $fp, %[t]\n\tmove $sp, $fp\n\t"
#define P_CMP_T "slt %[f], %[s], %[t]\n\t"
#endif

// Where each probe's fault goes.
#if !defined(P_RW)
#define P_RW "+r"
#endif
#if !defined(P_T)
#define P_T P_RW
#endif
#if !defined(P_END)
#define P_END ""
#endif
#if !defined(P_FLAG)
#define P_FLAG
#endif
#if !defined(P_AGAIN)
#define P_AGAIN P_CMP  // a second comparison of s
#endif
#if defined(PROBE_wide_step)
#undef P_SUB
#define P_SUB P_WIDE_STEP
#elif defined(PROBE_wide_counter)
#undef P_COUNT
#define P_COUNT P_WIDE_COUNT
#elif defined(PROBE_wide_comparison)
#undef P_CMP
#define P_CMP P_WIDE_COMPARISON
#elif defined(PROBE_register_branch)
#undef P_EXIT
#define P_EXIT(l) P_REGISTER_EXIT(l)
#define P_N P_REGISTER_N
#elif defined(PROBE_flags_of_step)
#undef P_CMP
#define P_CMP ""
#elif defined(PROBE_indirect_jump)
#undef PROBE_AFTER
#define PROBE_AFTER P_JUMP("5f") P_INDIRECT "5:\n\t"
#elif defined(PROBE_dead_end)
#undef PROBE_AFTER
#define PROBE_AFTER P_TRAP
#elif defined(PROBE_second_loop)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_TSPIN
#elif defined(PROBE_loop_instruction)
#undef PROBE_BEFORE
#define PROBE_BEFORE ".byte 0xe2, 0xfe\n\t"  // loop to itself, on %ecx
#elif defined(PROBE_repeated)
#undef PROBE_BEFORE
#define PROBE_BEFORE ".byte 0xf3, 0xac\n\t"  // rep lodsb
#elif defined(PROBE_system_call)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_SYSCALL
#elif defined(PROBE_breakpoint)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_BREAKPOINT
#elif defined(PROBE_debug_trap)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_DEBUG_TRAP
#elif defined(PROBE_undefined)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_UNDEFINED
#elif defined(PROBE_conditional_trap)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_CONDITIONAL_TRAP
#elif defined(PROBE_trap_immediate)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_TRAP_IMMEDIATE
#elif defined(PROBE_flags_write)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_FLAGS_WRITE
#elif defined(PROBE_linked_branch)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_LINKED_BRANCH
#elif defined(PROBE_linked_condition)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_LINKED_CONDITION
#elif defined(PROBE_relative_address)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_RELATIVE_ADDRESS
#elif defined(PROBE_relative_load)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_RELATIVE_LOAD
#elif defined(PROBE_absolute_address)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_ABSOLUTE_ADDRESS
#elif defined(PROBE_pc_write)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_PC_WRITE
#elif defined(PROBE_execute)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_EXECUTE
#elif defined(PROBE_exception_return)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_EXCEPTION_RETURN
#elif defined(PROBE_pushed_return)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_PUSHED_RETURN
#elif defined(PROBE_stored_return)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_STORED_RETURN
#elif defined(PROBE_exchanged_return)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_EXCHANGED_RETURN
#elif defined(PROBE_thread_read)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_THREAD_READ
#elif defined(PROBE_conditional_pop)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_CONDITIONAL_POP
#elif defined(PROBE_privileged)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_PRIVILEGED
#elif defined(PROBE_timed_wait)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_TIMED_WAIT
#elif defined(PROBE_prefixed_call)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_PREFIXED_CALL
#elif defined(PROBE_link_write)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_LINK_WRITE
#elif defined(PROBE_consistent_branch)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_CONSISTENT
#elif defined(PROBE_unknown_flow)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_UNKNOWN_FLOW
#elif defined(PROBE_sve)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_SVE
#elif defined(PROBE_shadow_stack)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_SHADOW_STACK
#elif defined(PROBE_reserved_outside)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_RESERVED_OUTSIDE
#elif defined(PROBE_pause_outside)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_PAUSE
#elif defined(PROBE_trapping_add)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_TRAPPING_ADD
#elif defined(PROBE_zero_write)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_ZERO_WRITE
#elif defined(PROBE_stack_writeback)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_STACK_WRITEBACK
#elif defined(PROBE_negative_stack)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_NEGATIVE_STACK
#elif defined(PROBE_stack_absolute)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_STACK_ABSOLUTE
#elif defined(PROBE_frame_move)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_FRAME_MOVE
#elif defined(PROBE_unplain)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_UNPLAIN
#elif defined(PROBE_hinted_outside)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_HINTED_OUTSIDE
#elif defined(PROBE_link_second)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_LINK_SECOND
#elif defined(PROBE_stack_move)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_STACK_MOVE
#elif defined(PROBE_unread_jump)
#undef PROBE_AFTER
#define PROBE_AFTER P_JUMP("5f") P_UNREAD_JUMP "5:\n\t"
#elif defined(PROBE_own_address)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_OWN_ADDRESS
#elif defined(PROBE_unread_back_edge)
#undef PROBE_BEFORE
#define PROBE_BEFORE P_UNREAD_BACK_EDGE
#elif defined(PROBE_call_after_return)
#undef PROBE_AFTER
#define PROBE_AFTER "ret\n\tcall 8f\n8:\n\t"  // a return that ends the flow, then a call
#elif defined(PROBE_fall_through)
#undef PROBE_FALL
#define PROBE_FALL P_AGAIN
#elif defined(PROBE_hint_nop)
#undef PROBE_FALL
#define PROBE_FALL P_HINT_NOP
#elif defined(PROBE_segment_prefix)
#undef PROBE_FALL
#define PROBE_FALL P_SEGMENT_NOP
#elif defined(PROBE_reserved_hint)
#undef PROBE_FALL
#define PROBE_FALL P_RESERVED_HINT
#elif defined(PROBE_one_way)
#undef PROBE_FIRST_GE
#define PROBE_FIRST_GE "11f"
#elif defined(PROBE_half_steps)
#undef P_CMP_AFTER
#define P_CMP_AFTER(k) P_CMP_AFTER_##k  // of s with t after the first step of each two
#define P_CMP_AFTER_0 P_CMP_T
#define P_CMP_AFTER_1 P_CMP
#define P_CMP_AFTER_2 P_CMP_T
#define P_CMP_AFTER_3 P_CMP
#define P_CMP_AFTER_4 P_CMP_T
#define P_CMP_AFTER_5 P_CMP
#define P_CMP_AFTER_6 P_CMP_T
#elif defined(PROBE_forward_jump)
#undef PROBE_LAST_JUMP
#define PROBE_LAST_JUMP P_JUMP("20f")
#elif defined(PROBE_branch_to_no_op)
#undef PROBE_BEFORE_21
#define PROBE_BEFORE_21 "6:\n\t" P_NOP
#undef PROBE_FIRST_GE
#define PROBE_FIRST_GE "6f"
#elif defined(PROBE_short_turn)
#elif defined(PROBE_entry_mid_pass)
#else
#undef PROBE_FAULT
#if defined(PROBE_other_write)
#define PROBE_FAULT P_MOVE
#elif defined(PROBE_select)
#define PROBE_FAULT P_SELECT
#elif defined(PROBE_carry)
#define PROBE_FAULT P_CARRY
#elif defined(PROBE_borrow)
#define PROBE_FAULT P_BORROW
#elif defined(PROBE_set)
#define PROBE_FAULT P_SET
#elif defined(PROBE_csinc)
#define PROBE_FAULT P_CSINC
#elif defined(PROBE_predicated)
#define PROBE_FAULT P_PREDICATED
#elif defined(PROBE_pause)
#define PROBE_FAULT P_PAUSE
#elif defined(PROBE_fence)
#define PROBE_FAULT P_FENCE
#elif defined(PROBE_stack_counter)
#define PROBE_FAULT P_STACK_COUNTER
#elif defined(PROBE_stack_step)
#define PROBE_FAULT P_STACK_STEP
#elif defined(PROBE_other_step)
#define PROBE_FAULT P_OTHER_STEP
#elif defined(PROBE_double_step)
#define PROBE_FAULT P_DOUBLE
#elif defined(PROBE_second_operand)
#define PROBE_FAULT P_SECOND_OPERAND
#elif defined(PROBE_zero_step)
#define PROBE_FAULT P_ZERO_STEP
#elif defined(PROBE_hint_prefix)
#define PROBE_FAULT P_HINT_PREFIX
#elif defined(PROBE_segment_step)
#define PROBE_FAULT P_SEGMENT
#elif defined(PROBE_counter_on_s)
#define PROBE_FAULT P_ON_S
#elif defined(PROBE_counter_on_operand)
#define PROBE_FAULT P_ON_OPERAND
#elif defined(PROBE_two_counters)
#define PROBE_FAULT P_SECOND_COUNTER
#elif defined(PROBE_two_steps)
#define PROBE_FAULT P_SUB
#elif defined(PROBE_three_no_ops)
#define PROBE_FAULT P_NOP P_NOP P_NOP
#elif defined(PROBE_second_comparison)
#define PROBE_FAULT P_AGAIN
#elif defined(PROBE_parity_branch)
#define PROBE_FAULT P_PARITY
#elif defined(PROBE_always_taken)
#define PROBE_FAULT P_JUMP("3f") "3:\n\t"
#elif defined(PROBE_undoing_counters)
#define PROBE_FAULT P_UNDO
#elif defined(PROBE_spin)
#define PROBE_FAULT P_SPIN
#else
#define PROBE_FAULT ""
#endif
#endif

#if !defined(P_N)
#define P_N P_RW
#endif

// Where the machine has no such instruction, there is no such probe.
#if !defined(P_ADD)
#error "no hand-laid passes on this machine"
#endif

// Pass k of a column, as mulmod's: its step, the next pass's comparison and a
// branch to the other column when that pass needs it.
#define ADD_PASS(k, next) "1" #k ":\n\t" P_ADD P_CMP_AFTER(k) P_GE("2" #next "f")
#define SUB_PASS(k, next) "2" #k ":\n\t" P_SUB P_CMP_AFTER(k) P_LT("1" #next "b")
#if defined(PROBE_short_turn)
#define SIXTH_ADD ADD_PASS(5, 7)
#define SIXTH_SUB SUB_PASS(5, 7)
#define SEVENTH_ADD ""
#define SEVENTH_SUB ""
#else
#define SIXTH_ADD ADD_PASS(5, 6)
#define SIXTH_SUB SUB_PASS(5, 6)
#define SEVENTH_ADD ADD_PASS(6, 7)
#define SEVENTH_SUB SUB_PASS(6, 7)
#endif
#if defined(PROBE_entry_mid_pass)
#define ENTRY P_JUMP("5f")
#else
#define ENTRY P_JUMP("10f")
#endif

#if defined(PROBE_empty)
// A routine that objdump shows without code: zeros, which it skips.
std::int32_t mul_mod_adding(std::int32_t a, std::int32_t n, std::int32_t m);
#define PROBE_TEXT(x) #x
#define PROBE_NAME(prefix) PROBE_TEXT(prefix) "_Z14mul_mod_addingiii"
#if defined(_WIN32)  // GNU as for Windows has no .pushsection
#define PROBE_SECTION ".section .text$probe_empty,\"x\"\n"
#define PROBE_BACK ".text\n"
#else
#define PROBE_SECTION ".pushsection .text.probe_empty,\"ax\"\n"
#define PROBE_BACK ".popsection\n"
#endif
asm(PROBE_SECTION ".globl " PROBE_NAME(__USER_LABEL_PREFIX__) "\n" PROBE_NAME(
    __USER_LABEL_PREFIX__) ":\n"
                           ".zero 64\n"
                           PROBE_BACK);
#else
#if defined(PROBE_detour)
// Counts to n, in a loop of its own, and gives 0.
[[gnu::noinline]] std::int32_t detour(std::int32_t n) {
  volatile std::int32_t counted = 0;
  while (counted < n) {
    counted = counted + 1;
  }
  return counted - n;
}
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
  return a ^ n ^ m;  // no loop, and no call of a library routine
#else
  std::int32_t s = 0;
  std::int32_t t = n;
  if (n <= 0) {
    return s;
  }
  std::int32_t m_minus_a = m - a;
#if defined(PROBE_detour)
  s += detour(n);
#endif
  [[maybe_unused]] std::int32_t f;
  asm volatile(P_START PROBE_BEFORE ENTRY
               // The first adding pass, written out for the faults that go
               // in it: on its fall-through, and before its comparison.
               "10:\n\t" P_ADD "5:\n\t" P_CMP0 P_GE(PROBE_FIRST_GE) PROBE_FALL ADD_PASS(1, 2)
                   ADD_PASS(2, 3) ADD_PASS(3, 4) ADD_PASS(4, 5) SIXTH_ADD SEVENTH_ADD
               "17:\n\t" P_ADD P_COUNT P_EXIT("9f") P_CMP P_LT("10b") PROBE_LAST_JUMP
               // The first subtracting pass, with the fault after its step.
               "20:\n\t" P_SUB PROBE_FAULT P_CMP0 P_LT("11b") PROBE_BEFORE_21 SUB_PASS(1, 2)
                   SUB_PASS(2, 3) SUB_PASS(3, 4) SUB_PASS(4, 5) SIXTH_SUB SEVENTH_SUB
               "27:\n\t" P_SUB P_COUNT P_EXIT("9f") P_CMP P_GE("20b")
                   P_JUMP("10b") "9:\n\t" PROBE_AFTER P_END
               : [s] P_RW(s), [n] P_N(n), [t] P_T(t), [m_minus_a] P_RW(m_minus_a) P_FLAG
               : [a] "r"(a)
               : "cc", "memory");
  return s + t;
#endif
}
#endif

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
