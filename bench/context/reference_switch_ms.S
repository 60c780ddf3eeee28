/* The reference switch for the Microsoft x64 convention (see
 * reference_switch.hpp): pushes the general callee-saved registers and the
 * result address, stores XMM6-XMM15, the two control words and the five
 * thread-block words, swaps stacks, undoes it all on the other side and jumps
 * to the popped return address. */
    .text
    .p2align 4
    .globl quill_bench_reference_switch
quill_bench_reference_switch:
    pushq %rbx
    pushq %rbp
    pushq %rdi
    pushq %rsi
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    pushq %rcx
    subq $0xd0, %rsp
    movaps %xmm6, 0x00(%rsp)
    movaps %xmm7, 0x10(%rsp)
    movaps %xmm8, 0x20(%rsp)
    movaps %xmm9, 0x30(%rsp)
    movaps %xmm10, 0x40(%rsp)
    movaps %xmm11, 0x50(%rsp)
    movaps %xmm12, 0x60(%rsp)
    movaps %xmm13, 0x70(%rsp)
    movaps %xmm14, 0x80(%rsp)
    movaps %xmm15, 0x90(%rsp)
    stmxcsr 0xa0(%rsp)
    fnstcw 0xa4(%rsp)
    movq %gs:0x30, %r10
    movq 0x00(%r10), %rax
    movq %rax, 0xa8(%rsp)
    movq 0x20(%r10), %rax
    movq %rax, 0xb0(%rsp)
    movq 0x1478(%r10), %rax
    movq %rax, 0xb8(%rsp)
    movq 0x10(%r10), %rax
    movq %rax, 0xc0(%rsp)
    movq 0x08(%r10), %rax
    movq %rax, 0xc8(%rsp)

    movq %rsp, %r11
    movq %rdx, %rsp

    movaps 0x00(%rsp), %xmm6
    movaps 0x10(%rsp), %xmm7
    movaps 0x20(%rsp), %xmm8
    movaps 0x30(%rsp), %xmm9
    movaps 0x40(%rsp), %xmm10
    movaps 0x50(%rsp), %xmm11
    movaps 0x60(%rsp), %xmm12
    movaps 0x70(%rsp), %xmm13
    movaps 0x80(%rsp), %xmm14
    movaps 0x90(%rsp), %xmm15
    ldmxcsr 0xa0(%rsp)
    fldcw 0xa4(%rsp)
    movq 0xa8(%rsp), %rax
    movq %rax, 0x00(%r10)
    movq 0xb0(%rsp), %rax
    movq %rax, 0x20(%r10)
    movq 0xb8(%rsp), %rax
    movq %rax, 0x1478(%r10)
    movq 0xc0(%rsp), %rax
    movq %rax, 0x10(%r10)
    movq 0xc8(%rsp), %rax
    movq %rax, 0x08(%r10)
    addq $0xd0, %rsp
    popq %rax
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rsi
    popq %rdi
    popq %rbp
    popq %rbx
    popq %r9
    movq %r11, 0(%rax)
    movq %r8, 8(%rax)
    movq %rax, %rcx
    jmpq *%r9

    .p2align 4
    .globl quill_bench_reference_entry
quill_bench_reference_entry:
    callq *%rbx
    ud2
