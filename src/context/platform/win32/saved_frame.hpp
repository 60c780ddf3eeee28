// The frame of a suspended context as a C++ type, checked against the
// offsets the assembly uses.
#ifndef QUILL_SRC_CONTEXT_PLATFORM_WIN32_SAVED_FRAME_HPP
#define QUILL_SRC_CONTEXT_PLATFORM_WIN32_SAVED_FRAME_HPP

#include "context/platform/win32/fcontext_frame.h"

#include <cstddef>
#include <cstdint>

namespace quill::context::detail {

// Describes the memory a handle points at, so the member order is the memory order. The 16-byte
// alignment serves the aligned XMM moves; the members end at 0x120, already a multiple of 16, so
// no tail padding is added.
struct alignas(16) saved_frame {
    unsigned char xmm6_to_xmm15[10][16];
    // Ten 16-byte registers end at 0xA0. Four bytes of MXCSR, two of control word and two unused
    // then fill eight bytes, so the pointers start at 0xA8 with no padding from the compiler.
    std::uint32_t mxcsr;
    std::uint16_t x87_control_word;
    unsigned char unused[2];
    void* exception_list;
    void* fiber_data;
    void* deallocation_stack;
    void* stack_limit;
    void* stack_base;
    void* r12;
    void* r13;
    void* r14;
    void* r15;
    void* rdi;
    void* rsi;
    void* rbx;
    void* rbp;
    void* result;
    // Pushed by the suspending call itself; not part of the reserved block.
    void* return_address;
};

// The assembly reaches the frame through these macros, so a member moved on one side only stops
// the build here instead of restoring a wrong register.
static_assert(offsetof(saved_frame, xmm6_to_xmm15) == FCONTEXT_XMM6);
// Checking the last element too pins the element size: 9 * 16 = 0x90.
static_assert(offsetof(saved_frame, xmm6_to_xmm15[9]) == FCONTEXT_XMM15);
static_assert(offsetof(saved_frame, mxcsr) == FCONTEXT_MXCSR);
static_assert(offsetof(saved_frame, x87_control_word) == FCONTEXT_X87_CW);
static_assert(offsetof(saved_frame, exception_list) == FCONTEXT_EXCEPTION_LIST);
static_assert(offsetof(saved_frame, fiber_data) == FCONTEXT_FIBER_DATA);
static_assert(offsetof(saved_frame, deallocation_stack) == FCONTEXT_DEALLOCATION_STACK);
static_assert(offsetof(saved_frame, stack_limit) == FCONTEXT_STACK_LIMIT);
static_assert(offsetof(saved_frame, stack_base) == FCONTEXT_STACK_BASE);
static_assert(offsetof(saved_frame, r12) == FCONTEXT_R12);
static_assert(offsetof(saved_frame, r13) == FCONTEXT_R13);
static_assert(offsetof(saved_frame, r14) == FCONTEXT_R14);
static_assert(offsetof(saved_frame, r15) == FCONTEXT_R15);
static_assert(offsetof(saved_frame, rdi) == FCONTEXT_RDI);
static_assert(offsetof(saved_frame, rsi) == FCONTEXT_RSI);
static_assert(offsetof(saved_frame, rbx) == FCONTEXT_RBX);
static_assert(offsetof(saved_frame, rbp) == FCONTEXT_RBP);
static_assert(offsetof(saved_frame, result) == FCONTEXT_RESULT);
// The return address lies directly above the reserved block, so its offset equals the block's
// size: 0x110 + 8 = 0x118.
static_assert(offsetof(saved_frame, return_address) == FCONTEXT_FRAME_SIZE);
static_assert(offsetof(saved_frame, return_address) == FCONTEXT_RETURN_ADDRESS);
// The initial stack: frame, return address, 32-byte home area, 16-byte record.
static_assert(FCONTEXT_INITIAL_SIZE == FCONTEXT_FRAME_SIZE + 8 + 32 + 16);
// The record is the last term of the sum above: 0x118 + 8 + 32 + 16 = 0x150.
static_assert(FCONTEXT_INITIAL_TRANSFER == 16);

} // namespace quill::context::detail

#endif
