/* The frame a suspended context leaves on its stack under the Microsoft x64
 * calling convention, shared by fcontext_x64_ms.S and the C++ checks.
 *
 * A suspending call reserves FCONTEXT_FRAME_SIZE bytes below its return
 * address; the handle is the address of that block (16-byte aligned, since
 * the XMM registers are moved with aligned moves):
 *
 *   handle + 0x000  XMM6 ... XMM15, 16 bytes each
 *   handle + 0x0A0  MXCSR (4 bytes), x87 control word (2 bytes), 2 unused
 *   handle + 0x0A8  NT_TIB.ExceptionList    (TEB + 0x00), see below
 *   handle + 0x0B0  NT_TIB.FiberData        (TEB + 0x20)
 *   handle + 0x0B8  DeallocationStack       (TEB + 0x1478)
 *   handle + 0x0C0  NT_TIB.StackLimit       (TEB + 0x10)
 *   handle + 0x0C8  NT_TIB.StackBase        (TEB + 0x08)
 *   handle + 0x0D0  R12 R13 R14 R15 RDI RSI RBX RBP, 8 bytes each
 *   handle + 0x110  the hidden fcontext_transfer result address (RCX)
 *   handle + 0x118  return address of the suspending call
 *
 * A new context takes the top FCONTEXT_INITIAL_SIZE bytes below T, its stack
 * top rounded down to 16:
 *
 *   T - 0x150  the frame above; RBX = entry function, RBP = finish routine,
 *              result address = T - 0x10
 *   T - 0x38   return address: the entry trampoline
 *   T - 0x30   home area of the entry function's four register arguments
 *   T - 0x10   the fcontext_transfer the first resumption writes
 *
 * 64-bit Windows itself never reads NT_TIB.ExceptionList, but Wine chains its
 * own handler frames there and, while dispatching an exception, calls every
 * one whose address lies below the faulting stack pointer. Seen from a
 * context whose stack lies above the thread's own stack, that is all of them,
 * and the first one ends the dispatch before the context's own handlers run.
 * So the word travels with the context, and a new context starts with an
 * empty list (all ones).
 */
#ifndef QUILL_SRC_CONTEXT_PLATFORM_WIN32_FCONTEXT_FRAME_H
#define QUILL_SRC_CONTEXT_PLATFORM_WIN32_FCONTEXT_FRAME_H

#define FCONTEXT_FRAME_SIZE 0x118
#define FCONTEXT_INITIAL_SIZE 0x150

#define FCONTEXT_XMM6 0x00
#define FCONTEXT_XMM7 0x10
#define FCONTEXT_XMM8 0x20
#define FCONTEXT_XMM9 0x30
#define FCONTEXT_XMM10 0x40
#define FCONTEXT_XMM11 0x50
#define FCONTEXT_XMM12 0x60
#define FCONTEXT_XMM13 0x70
#define FCONTEXT_XMM14 0x80
#define FCONTEXT_XMM15 0x90
#define FCONTEXT_MXCSR 0xA0
#define FCONTEXT_X87_CW 0xA4
#define FCONTEXT_EXCEPTION_LIST 0xA8
#define FCONTEXT_FIBER_DATA 0xB0
#define FCONTEXT_DEALLOCATION_STACK 0xB8
#define FCONTEXT_STACK_LIMIT 0xC0
#define FCONTEXT_STACK_BASE 0xC8
#define FCONTEXT_R12 0xD0
#define FCONTEXT_R13 0xD8
#define FCONTEXT_R14 0xE0
#define FCONTEXT_R15 0xE8
#define FCONTEXT_RDI 0xF0
#define FCONTEXT_RSI 0xF8
#define FCONTEXT_RBX 0x100
#define FCONTEXT_RBP 0x108
#define FCONTEXT_RESULT 0x110
#define FCONTEXT_RETURN_ADDRESS 0x118

/* Where the initial frame keeps the first resumption's record (from T). */
#define FCONTEXT_INITIAL_TRANSFER 0x10

/* The thread environment block: its self pointer at GS:[0x30], and the words
 * a context carries with it. */
#define TEB_SELF 0x30
#define TEB_EXCEPTION_LIST 0x00
#define TEB_STACK_BASE 0x08
#define TEB_STACK_LIMIT 0x10
#define TEB_FIBER_DATA 0x20
#define TEB_DEALLOCATION_STACK 0x1478

#endif
