/* make_fcontext, jump_fcontext and ontop_fcontext for x86-64 Linux
 * (System V calling convention, GNU as). The frame is drawn in
 * fcontext_frame.h.
 *
 *   make_fcontext(RDI sp, RSI size, RDX fn)          -> RAX handle
 *   jump_fcontext(RDI to, RSI data)                  -> RAX from, RDX data
 *   ontop_fcontext(RDI to, RSI data, RDX fn)         -> RAX from, RDX data
 *
 * The call frame information describes the saved registers; after the stack
 * switch the same rules describe the resumed context's frame, which has the
 * same layout.
 */
#include "context/platform/posix/fcontext_frame.h"

.macro SAVE_CONTEXT
    leaq -FCONTEXT_FRAME_SIZE(%rsp), %rsp
    .cfi_adjust_cfa_offset FCONTEXT_FRAME_SIZE
    stmxcsr FCONTEXT_MXCSR(%rsp)
    fnstcw FCONTEXT_X87_CW(%rsp)
    movq %r12, FCONTEXT_R12(%rsp)
    .cfi_rel_offset %r12, FCONTEXT_R12
    movq %r13, FCONTEXT_R13(%rsp)
    .cfi_rel_offset %r13, FCONTEXT_R13
    movq %r14, FCONTEXT_R14(%rsp)
    .cfi_rel_offset %r14, FCONTEXT_R14
    movq %r15, FCONTEXT_R15(%rsp)
    .cfi_rel_offset %r15, FCONTEXT_R15
    movq %rbx, FCONTEXT_RBX(%rsp)
    .cfi_rel_offset %rbx, FCONTEXT_RBX
    movq %rbp, FCONTEXT_RBP(%rsp)
    .cfi_rel_offset %rbp, FCONTEXT_RBP
.endm

/* Leaves the suspending context's handle in RAX, switches to the frame `to`
 * (RDI), restores it and releases it, so that RSP points at the resumed
 * context's return address. */
.macro SWITCH_AND_RESTORE
    movq %rsp, %rax
    movq %rdi, %rsp
    ldmxcsr FCONTEXT_MXCSR(%rsp)
    fldcw FCONTEXT_X87_CW(%rsp)
    movq FCONTEXT_R12(%rsp), %r12
    movq FCONTEXT_R13(%rsp), %r13
    movq FCONTEXT_R14(%rsp), %r14
    movq FCONTEXT_R15(%rsp), %r15
    movq FCONTEXT_RBX(%rsp), %rbx
    movq FCONTEXT_RBP(%rsp), %rbp
    leaq FCONTEXT_FRAME_SIZE(%rsp), %rsp
    .cfi_adjust_cfa_offset -FCONTEXT_FRAME_SIZE
    .cfi_restore %r12
    .cfi_restore %r13
    .cfi_restore %r14
    .cfi_restore %r15
    .cfi_restore %rbx
    .cfi_restore %rbp
.endm

    .text

/* fcontext_transfer jump_fcontext(fcontext_t to, void* data) */
    .p2align 4
    .globl jump_fcontext
    .type jump_fcontext, @function
jump_fcontext:
    .cfi_startproc
    SAVE_CONTEXT
    SWITCH_AND_RESTORE
    /* Pop and jump rather than return: the return predictor, which expects
     * the caller of this call, is wrong on every switch; the indirect jump
     * predictor learns where switches go. */
    popq %r8
    .cfi_adjust_cfa_offset -8
    .cfi_register %rip, %r8
    movq %rsi, %rdx
    /* A new context's entry function takes the record in RDI:RSI. */
    movq %rax, %rdi
    jmpq *%r8
    .cfi_endproc
    .size jump_fcontext, . - jump_fcontext

/* fcontext_transfer ontop_fcontext(fcontext_t to, void* data,
 *                                  fcontext_transfer (*fn)(fcontext_transfer))
 * fn is called on the resumed context's stack, just below its return
 * address, and its result is the resumed context's result. A call rather
 * than a jump with the resumed context's return address as fn's own: fn's
 * return is then one the return predictor expects, and the way back into
 * the resumed context is the same predicted indirect jump as jump_fcontext's.
 * An exception thrown by fn unwinds through this frame into the resumed
 * context. */
    .p2align 4
    .globl ontop_fcontext
    .type ontop_fcontext, @function
ontop_fcontext:
    .cfi_startproc
    SAVE_CONTEXT
    SWITCH_AND_RESTORE
    movq %rax, %rdi
    /* RSP = 8 (mod 16) here, as after a call: keep fn's entry alike. */
    subq $8, %rsp
    .cfi_adjust_cfa_offset 8
    callq *%rdx
    addq $8, %rsp
    .cfi_adjust_cfa_offset -8
    popq %rcx
    .cfi_adjust_cfa_offset -8
    .cfi_register %rip, %rcx
    jmpq *%rcx
    .cfi_endproc
    .size ontop_fcontext, . - ontop_fcontext

/* fcontext_t make_fcontext(void* sp, size_t size, void (*fn)(fcontext_transfer)) */
    .p2align 4
    .globl make_fcontext
    .type make_fcontext, @function
make_fcontext:
    .cfi_startproc
    movq %rdi, %rax
    andq $-16, %rax
    subq $FCONTEXT_INITIAL_SIZE, %rax
    stmxcsr FCONTEXT_MXCSR(%rax)
    fnstcw FCONTEXT_X87_CW(%rax)
    movq %rdx, FCONTEXT_RBX(%rax)
    movq $0, FCONTEXT_RBP(%rax)
    leaq fcontext_entry_trampoline(%rip), %rcx
    movq %rcx, FCONTEXT_RETURN_ADDRESS(%rax)
    ret
    .cfi_endproc
    .size make_fcontext, . - make_fcontext

/* A new context's first resumption arrives here, with RSP = T and the record
 * in RDI:RSI. The unwinder stops here: this is the bottom of the context. An
 * entry function that returns ends the process with 0. */
    .p2align 4
    .type fcontext_entry_trampoline, @function
fcontext_entry_trampoline:
    .cfi_startproc
    .cfi_undefined %rip
    callq *%rbx
    xorl %edi, %edi
    callq _exit@PLT
    hlt
    .cfi_endproc
    .size fcontext_entry_trampoline, . - fcontext_entry_trampoline

    .section .note.GNU-stack, "", @progbits
