// The frame of a suspended context as a C++ type, checked against the
// offsets the assembly uses.
#ifndef QUILL_SRC_CONTEXT_PLATFORM_POSIX_SAVED_FRAME_HPP
#define QUILL_SRC_CONTEXT_PLATFORM_POSIX_SAVED_FRAME_HPP

#include "context/platform/posix/fcontext_frame.h"

#include <cstddef>
#include <cstdint>

namespace quill::context::detail {

struct alignas(16) saved_frame {
    std::uint32_t mxcsr;
    std::uint16_t x87_control_word;
    unsigned char unused[2];
    void* r12;
    void* r13;
    void* r14;
    void* r15;
    void* rbx;
    void* rbp;
    // Pushed by the suspending call itself; not part of the reserved block.
    void* return_address;
};

static_assert(offsetof(saved_frame, mxcsr) == FCONTEXT_MXCSR);
static_assert(offsetof(saved_frame, x87_control_word) == FCONTEXT_X87_CW);
static_assert(offsetof(saved_frame, r12) == FCONTEXT_R12);
static_assert(offsetof(saved_frame, r13) == FCONTEXT_R13);
static_assert(offsetof(saved_frame, r14) == FCONTEXT_R14);
static_assert(offsetof(saved_frame, r15) == FCONTEXT_R15);
static_assert(offsetof(saved_frame, rbx) == FCONTEXT_RBX);
static_assert(offsetof(saved_frame, rbp) == FCONTEXT_RBP);
static_assert(offsetof(saved_frame, return_address) == FCONTEXT_FRAME_SIZE);
static_assert(offsetof(saved_frame, return_address) == FCONTEXT_RETURN_ADDRESS);
// The frame and its return address keep a 16-byte aligned handle above an
// 8 (mod 16) call site, and a new context is exactly that much.
static_assert((FCONTEXT_FRAME_SIZE + 8) % 16 == 0);
static_assert(FCONTEXT_INITIAL_SIZE == FCONTEXT_FRAME_SIZE + 8);

} // namespace quill::context::detail

#endif
