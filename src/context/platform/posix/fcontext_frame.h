/* The frame a suspended context leaves on its stack under the System V
 * x86-64 calling convention, shared by fcontext_x86_64_sysv.S and the C++
 * checks.
 *
 * The convention keeps no XMM register across calls, so a switch saves only
 * RBX, RBP, R12-R15, MXCSR and the x87 control word. A suspending call
 * reserves FCONTEXT_FRAME_SIZE bytes below its return address; the handle is
 * the address of that block, 16-byte aligned because the call left RSP at
 * 8 (mod 16):
 *
 *   handle + 0x00  MXCSR (4 bytes), x87 control word (2 bytes), 2 unused
 *   handle + 0x08  R12 R13 R14 R15 RBX RBP, 8 bytes each
 *   handle + 0x38  return address of the suspending call
 *
 * A new context takes the top FCONTEXT_INITIAL_SIZE bytes below T, its stack
 * top rounded down to 16: the frame above at T - 0x40 with RBX = the entry
 * function and RBP = 0 (the end of any frame-pointer chain), and the entry
 * trampoline as its return address at T - 0x08. The trampoline calls the
 * entry function from T, so that function starts with RSP = 8 (mod 16).
 *
 * The record {from, data} travels in RAX:RDX as a switch's result and in
 * RDI:RSI as the argument of a new context's entry function or of the
 * function that ontop_fcontext runs.
 */
#ifndef QUILL_SRC_CONTEXT_PLATFORM_POSIX_FCONTEXT_FRAME_H
#define QUILL_SRC_CONTEXT_PLATFORM_POSIX_FCONTEXT_FRAME_H

#define FCONTEXT_FRAME_SIZE 0x38
#define FCONTEXT_INITIAL_SIZE 0x40

#define FCONTEXT_MXCSR 0x00
#define FCONTEXT_X87_CW 0x04
#define FCONTEXT_R12 0x08
#define FCONTEXT_R13 0x10
#define FCONTEXT_R14 0x18
#define FCONTEXT_R15 0x20
#define FCONTEXT_RBX 0x28
#define FCONTEXT_RBP 0x30
#define FCONTEXT_RETURN_ADDRESS 0x38

#endif
