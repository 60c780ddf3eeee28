/* make_fcontext, jump_fcontext and ontop_fcontext for x86-64 Windows
 * (Microsoft x64 calling convention, GNU as).
 *
 * The frame of a suspended context and the initial stack of a new one are
 * drawn in fcontext_frame.h. A switch saves exactly the state the convention
 * makes callee-saved (RBX, RBP, RDI, RSI, R12-R15, XMM6-XMM15, MXCSR, the x87
 * control word) plus the thread-block words that describe the running stack
 * (fiber data, deallocation stack, stack limit, stack base, and the handler
 * list that Wine keeps there), so that a context carries them to whichever
 * thread resumes it.
 *
 * fcontext_transfer is 16 bytes, so it is returned through a hidden result
 * address in RCX and passed to a callee as a pointer to a copy:
 *   make_fcontext(RCX sp, RDX size, R8 fn)                  -> RAX handle
 *   jump_fcontext(RCX result, RDX to, R8 data)              -> RAX result
 *   ontop_fcontext(RCX result, RDX to, R8 data, R9 fn)      -> RAX result
 * Each suspending call keeps its RCX in the frame; the resuming side writes
 * {from, data} there and returns it as its own result address.
 */
#include "context/platform/win32/fcontext_frame.h"

/* Saves the callee-saved state into a frame reserved below the return
 * address; the unwind information describes this prologue, which is the same
 * for the frame that is later restored. */
.macro SAVE_CONTEXT
    subq $FCONTEXT_FRAME_SIZE, %rsp
    .seh_stackalloc FCONTEXT_FRAME_SIZE
    movaps %xmm6, FCONTEXT_XMM6(%rsp)
    .seh_savexmm %xmm6, FCONTEXT_XMM6
    movaps %xmm7, FCONTEXT_XMM7(%rsp)
    .seh_savexmm %xmm7, FCONTEXT_XMM7
    movaps %xmm8, FCONTEXT_XMM8(%rsp)
    .seh_savexmm %xmm8, FCONTEXT_XMM8
    movaps %xmm9, FCONTEXT_XMM9(%rsp)
    .seh_savexmm %xmm9, FCONTEXT_XMM9
    movaps %xmm10, FCONTEXT_XMM10(%rsp)
    .seh_savexmm %xmm10, FCONTEXT_XMM10
    movaps %xmm11, FCONTEXT_XMM11(%rsp)
    .seh_savexmm %xmm11, FCONTEXT_XMM11
    movaps %xmm12, FCONTEXT_XMM12(%rsp)
    .seh_savexmm %xmm12, FCONTEXT_XMM12
    movaps %xmm13, FCONTEXT_XMM13(%rsp)
    .seh_savexmm %xmm13, FCONTEXT_XMM13
    movaps %xmm14, FCONTEXT_XMM14(%rsp)
    .seh_savexmm %xmm14, FCONTEXT_XMM14
    movaps %xmm15, FCONTEXT_XMM15(%rsp)
    .seh_savexmm %xmm15, FCONTEXT_XMM15
    movq %r12, FCONTEXT_R12(%rsp)
    .seh_savereg %r12, FCONTEXT_R12
    movq %r13, FCONTEXT_R13(%rsp)
    .seh_savereg %r13, FCONTEXT_R13
    movq %r14, FCONTEXT_R14(%rsp)
    .seh_savereg %r14, FCONTEXT_R14
    movq %r15, FCONTEXT_R15(%rsp)
    .seh_savereg %r15, FCONTEXT_R15
    movq %rdi, FCONTEXT_RDI(%rsp)
    .seh_savereg %rdi, FCONTEXT_RDI
    movq %rsi, FCONTEXT_RSI(%rsp)
    .seh_savereg %rsi, FCONTEXT_RSI
    movq %rbx, FCONTEXT_RBX(%rsp)
    .seh_savereg %rbx, FCONTEXT_RBX
    movq %rbp, FCONTEXT_RBP(%rsp)
    .seh_savereg %rbp, FCONTEXT_RBP
    .seh_endprologue

    stmxcsr FCONTEXT_MXCSR(%rsp)
    fnstcw FCONTEXT_X87_CW(%rsp)
    movq %gs:TEB_SELF, %r10
    movq TEB_EXCEPTION_LIST(%r10), %rax
    movq %rax, FCONTEXT_EXCEPTION_LIST(%rsp)
    movq TEB_FIBER_DATA(%r10), %rax
    movq %rax, FCONTEXT_FIBER_DATA(%rsp)
    movq TEB_DEALLOCATION_STACK(%r10), %rax
    movq %rax, FCONTEXT_DEALLOCATION_STACK(%rsp)
    movq TEB_STACK_LIMIT(%r10), %rax
    movq %rax, FCONTEXT_STACK_LIMIT(%rsp)
    movq TEB_STACK_BASE(%r10), %rax
    movq %rax, FCONTEXT_STACK_BASE(%rsp)
    movq %rcx, FCONTEXT_RESULT(%rsp)
.endm

/* Leaves the suspending context's handle in R11, switches to the frame `to`
 * (RDX) and restores it; RAX receives the resumed side's result address and
 * R10 still points at the thread block. */
.macro SWITCH_AND_RESTORE
    movq %rsp, %r11
    movq %rdx, %rsp

    movaps FCONTEXT_XMM6(%rsp), %xmm6
    movaps FCONTEXT_XMM7(%rsp), %xmm7
    movaps FCONTEXT_XMM8(%rsp), %xmm8
    movaps FCONTEXT_XMM9(%rsp), %xmm9
    movaps FCONTEXT_XMM10(%rsp), %xmm10
    movaps FCONTEXT_XMM11(%rsp), %xmm11
    movaps FCONTEXT_XMM12(%rsp), %xmm12
    movaps FCONTEXT_XMM13(%rsp), %xmm13
    movaps FCONTEXT_XMM14(%rsp), %xmm14
    movaps FCONTEXT_XMM15(%rsp), %xmm15
    ldmxcsr FCONTEXT_MXCSR(%rsp)
    fldcw FCONTEXT_X87_CW(%rsp)
    movq FCONTEXT_EXCEPTION_LIST(%rsp), %rax
    movq %rax, TEB_EXCEPTION_LIST(%r10)
    movq FCONTEXT_FIBER_DATA(%rsp), %rax
    movq %rax, TEB_FIBER_DATA(%r10)
    movq FCONTEXT_DEALLOCATION_STACK(%rsp), %rax
    movq %rax, TEB_DEALLOCATION_STACK(%r10)
    movq FCONTEXT_STACK_LIMIT(%rsp), %rax
    movq %rax, TEB_STACK_LIMIT(%r10)
    movq FCONTEXT_STACK_BASE(%rsp), %rax
    movq %rax, TEB_STACK_BASE(%r10)
    movq FCONTEXT_R12(%rsp), %r12
    movq FCONTEXT_R13(%rsp), %r13
    movq FCONTEXT_R14(%rsp), %r14
    movq FCONTEXT_R15(%rsp), %r15
    movq FCONTEXT_RDI(%rsp), %rdi
    movq FCONTEXT_RSI(%rsp), %rsi
    movq FCONTEXT_RBX(%rsp), %rbx
    movq FCONTEXT_RBP(%rsp), %rbp
    movq FCONTEXT_RESULT(%rsp), %rax
.endm

    .text

/* fcontext_transfer jump_fcontext(fcontext_t to, void* data) */
    .p2align 4
    .globl jump_fcontext
    .def jump_fcontext; .scl 2; .type 32; .endef
    .seh_proc jump_fcontext
jump_fcontext:
    SAVE_CONTEXT
    SWITCH_AND_RESTORE
    addq $FCONTEXT_FRAME_SIZE, %rsp
    popq %r10
    movq %r11, 0(%rax)
    movq %r8, 8(%rax)
    movq %rax, %rcx
    jmpq *%r10
    .seh_endproc

/* fcontext_transfer ontop_fcontext(fcontext_t to, void* data,
 *                                  fcontext_transfer (*fn)(fcontext_transfer))
 * fn runs on the resumed context's stack, just below its return address,
 * with its record both as its argument (RDX) and as its result buffer (RCX).
 * It is called rather than jumped to with that return address as its own:
 * fn's return is then one the return predictor expects, and the way back
 * into the resumed context is the same predicted indirect jump as
 * jump_fcontext's. */
    .p2align 4
    .globl ontop_fcontext
    .def ontop_fcontext; .scl 2; .type 32; .endef
    .seh_proc ontop_fcontext
ontop_fcontext:
    SAVE_CONTEXT
    SWITCH_AND_RESTORE
    addq $FCONTEXT_FRAME_SIZE, %rsp
    movq %r11, 0(%rax)
    movq %r8, 8(%rax)
    movq %rax, %rcx
    movq %rax, %rdx
    jmp fcontext_call_on_top
    .seh_endproc

/* The frame from which ontop_fcontext calls fn: its own procedure, so that
 * the unwinder, from inside fn, finds the resumed context's return address
 * above the home area (an exception thrown by fn unwinds into the resumed
 * context). Entered with RSP = 8 (mod 16) at that return address. */
    .p2align 4
    .def fcontext_call_on_top; .scl 3; .type 32; .endef
    .seh_proc fcontext_call_on_top
fcontext_call_on_top:
    subq $0x28, %rsp
    .seh_stackalloc 0x28
    .seh_endprologue
    callq *%r9
    addq $0x28, %rsp
    popq %r10
    jmpq *%r10
    .seh_endproc

/* fcontext_t make_fcontext(void* sp, size_t size, void (*fn)(fcontext_transfer)) */
    .p2align 4
    .globl make_fcontext
    .def make_fcontext; .scl 2; .type 32; .endef
    .seh_proc make_fcontext
make_fcontext:
    .seh_endprologue
    movq %rcx, %rax
    andq $-16, %rax
    subq $FCONTEXT_INITIAL_SIZE, %rax

    stmxcsr FCONTEXT_MXCSR(%rax)
    fnstcw FCONTEXT_X87_CW(%rax)
    movq $-1, FCONTEXT_EXCEPTION_LIST(%rax)
    movq $0, FCONTEXT_FIBER_DATA(%rax)
    movq %rcx, %r9
    subq %rdx, %r9
    movq %r9, FCONTEXT_DEALLOCATION_STACK(%rax)
    movq %r9, FCONTEXT_STACK_LIMIT(%rax)
    movq %rcx, FCONTEXT_STACK_BASE(%rax)
    movq %r8, FCONTEXT_RBX(%rax)
    leaq fcontext_finish(%rip), %r9
    movq %r9, FCONTEXT_RBP(%rax)
    leaq (FCONTEXT_INITIAL_SIZE - FCONTEXT_INITIAL_TRANSFER)(%rax), %r9
    movq %r9, FCONTEXT_RESULT(%rax)
    leaq fcontext_entry_trampoline(%rip), %r9
    movq %r9, FCONTEXT_RETURN_ADDRESS(%rax)
    ret
    .seh_endproc

/* A new context's first resumption returns here, with RCX pointing at its
 * record at T - 0x10. The entry function is entered as if called by the
 * finish routine: RSP = 8 (mod 16), its home area at T - 0x30. */
    .p2align 4
    .def fcontext_entry_trampoline; .scl 3; .type 32; .endef
    .seh_proc fcontext_entry_trampoline
fcontext_entry_trampoline:
    .seh_endprologue
    pushq %rbp
    jmpq *%rbx
    .seh_endproc

/* Where an entry function that returns lands: the process ends with 0. */
    .p2align 4
    .def fcontext_finish; .scl 3; .type 32; .endef
    .seh_proc fcontext_finish
fcontext_finish:
    .seh_endprologue
    xorl %ecx, %ecx
    callq _exit
    hlt
    .seh_endproc

    .section .drectve
    .ascii " -export:make_fcontext"
    .ascii " -export:jump_fcontext"
    .ascii " -export:ontop_fcontext"
