/* The reference switch for System V x86-64 (see reference_switch.hpp):
 * pushes RBP, RBX, R12-R15 and the two control words, swaps stacks, pops,
 * and jumps to the popped return address (cheaper than a mispredicted return). */
    .text
    .p2align 4
    .globl quill_bench_reference_switch
    .type quill_bench_reference_switch, @function
quill_bench_reference_switch:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, %rax
    movq %rdi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    popq %r8
    movq %rsi, %rdx
    movq %rax, %rdi
    jmpq *%r8
    .size quill_bench_reference_switch, . - quill_bench_reference_switch

    .p2align 4
    .globl quill_bench_reference_entry
    .type quill_bench_reference_entry, @function
quill_bench_reference_entry:
    callq *%rbx
    ud2
    .size quill_bench_reference_entry, . - quill_bench_reference_entry

    .section .note.GNU-stack, "", @progbits
