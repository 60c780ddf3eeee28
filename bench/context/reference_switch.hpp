// The floor for a stack-switching context: a switch written as plainly as
// possible (pushes and pops) that keeps exactly the state jump_fcontext keeps
// and hands over the same two words. The benchmarks measure jump_fcontext
// against it.
#ifndef QUILL_BENCH_CONTEXT_REFERENCE_SWITCH_HPP
#define QUILL_BENCH_CONTEXT_REFERENCE_SWITCH_HPP

#include <quill/context/fcontext.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
// Same contract as jump_fcontext: suspends, resumes `to`, returns {from, data}.
quill::context::fcontext_transfer quill_bench_reference_switch(void* to, void* data);
// Where a new reference context starts: calls the function held in RBX.
void quill_bench_reference_entry();
}

// The frame a reference context suspends with, lowest address first.
#if defined(_WIN32)
struct reference_frame {
    unsigned char xmm6_to_xmm15[10][16];
    std::uint64_t control_words; // MXCSR, x87 control word
    void* thread_block[5];       // exception list, fiber data, deallocation, limit, base
    void* result;
    void *r15, *r14, *r13, *r12, *rsi, *rdi, *rbp, *rbx;
    void* return_address;
};
#else
struct reference_frame {
    std::uint64_t control_words; // MXCSR, x87 control word
    void *r15, *r14, *r13, *r12, *rbx, *rbp;
    void* return_address;
};
#endif

// Prepares a reference context that calls `fn` on the stack [bottom, top).
inline void* make_reference_context(void* bottom, void* top,
                                    void (*fn)(quill::context::fcontext_transfer)) {
    auto t = reinterpret_cast<std::uintptr_t>(top) & ~std::uintptr_t(15);
#if defined(_WIN32)
    t -= 0x30; // the entry's home area and its record
#endif
    auto* frame = reinterpret_cast<reference_frame*>(t - sizeof(reference_frame));
    std::memset(static_cast<void*>(frame), 0, sizeof *frame);
    std::uint32_t mxcsr;
    std::uint16_t x87;
    asm volatile("stmxcsr %0\n\tfnstcw %1" : "=m"(mxcsr), "=m"(x87));
    frame->control_words = mxcsr | std::uint64_t(x87) << 32;
#if defined(_WIN32)
    frame->thread_block[0] = reinterpret_cast<void*>(~std::uintptr_t(0));
    frame->thread_block[2] = frame->thread_block[3] = bottom;
    frame->thread_block[4] = top;
    frame->result = reinterpret_cast<void*>(t + 0x20);
#else
    (void)bottom;
#endif
    frame->rbx = reinterpret_cast<void*>(fn);
    frame->return_address = reinterpret_cast<void*>(&quill_bench_reference_entry);
    return frame;
}

#endif
