# int quill_seh_guarded_call(quill_seh_call* call)
#
# Calls call->body(call->arg) in a frame whose language handler is
# quill_seh_frame_handler. The handler finds the call in the frame (the
# establisher frame is the stack pointer after the prologue, also stored in
# call->frame). When the filter handles the
# exception, control comes back to quill_seh_landing with 1 in eax, either by
# RtlUnwindEx or, where there is no stack left to unwind on, by resuming the
# exception context there; the frame therefore keeps every callee-saved
# register itself and restores them on the way out.

    .text
    .p2align 4
    .globl quill_seh_guarded_call
    .def quill_seh_guarded_call; .scl 2; .type 32; .endef
    .seh_proc quill_seh_guarded_call
    .seh_handler quill_seh_frame_handler, @except
quill_seh_guarded_call:
    pushq %rbp
    .seh_pushreg %rbp
    pushq %rbx
    .seh_pushreg %rbx
    pushq %rdi
    .seh_pushreg %rdi
    pushq %rsi
    .seh_pushreg %rsi
    pushq %r12
    .seh_pushreg %r12
    pushq %r13
    .seh_pushreg %r13
    pushq %r14
    .seh_pushreg %r14
    pushq %r15
    .seh_pushreg %r15
    subq $216, %rsp
    .seh_stackalloc 216
    # 0..31: home space of the call; 32: the call; 48..207: xmm6..xmm15
    movaps %xmm6, 48(%rsp)
    .seh_savexmm %xmm6, 48
    movaps %xmm7, 64(%rsp)
    .seh_savexmm %xmm7, 64
    movaps %xmm8, 80(%rsp)
    .seh_savexmm %xmm8, 80
    movaps %xmm9, 96(%rsp)
    .seh_savexmm %xmm9, 96
    movaps %xmm10, 112(%rsp)
    .seh_savexmm %xmm10, 112
    movaps %xmm11, 128(%rsp)
    .seh_savexmm %xmm11, 128
    movaps %xmm12, 144(%rsp)
    .seh_savexmm %xmm12, 144
    movaps %xmm13, 160(%rsp)
    .seh_savexmm %xmm13, 160
    movaps %xmm14, 176(%rsp)
    .seh_savexmm %xmm14, 176
    movaps %xmm15, 192(%rsp)
    .seh_savexmm %xmm15, 192
    .seh_endprologue
    movq %rcx, 32(%rsp)
    movq %rsp, 32(%rcx)
    movq 8(%rcx), %rax
    xchgq %rax, %rcx
    callq *(%rax)
    xorl %eax, %eax
    .globl quill_seh_landing
quill_seh_landing:
    movaps 48(%rsp), %xmm6
    movaps 64(%rsp), %xmm7
    movaps 80(%rsp), %xmm8
    movaps 96(%rsp), %xmm9
    movaps 112(%rsp), %xmm10
    movaps 128(%rsp), %xmm11
    movaps 144(%rsp), %xmm12
    movaps 160(%rsp), %xmm13
    movaps 176(%rsp), %xmm14
    movaps 192(%rsp), %xmm15
    addq $216, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rsi
    popq %rdi
    popq %rbx
    popq %rbp
    retq
    .seh_endproc
