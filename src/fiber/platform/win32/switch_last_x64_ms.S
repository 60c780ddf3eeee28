/* void quill_fibers_switch_last(fcontext_t to, void* data,
 *                               fcontext_transfer (*fn)(fcontext_transfer))
 *
 * ontop_fcontext(to, data, fn) for a caller that ignores the result and
 * reaches this by a tail call. The result buffer of the switch, written
 * when the suspended context is resumed, is the first 16 bytes of this
 * call's home area, which belong to it for as long as its caller waits: the
 * caller needs no buffer of its own, so its switch can be a tail call too
 * and the resumed context returns straight to the frame that waited. */
    .text
    .p2align 4
    .globl quill_fibers_switch_last
    .def quill_fibers_switch_last; .scl 2; .type 32; .endef
    .seh_proc quill_fibers_switch_last
quill_fibers_switch_last:
    .seh_endprologue
    movq %r8, %r9
    movq %rdx, %r8
    movq %rcx, %rdx
    leaq 8(%rsp), %rcx
    jmpq *__imp_ontop_fcontext(%rip)
    .seh_endproc
