// The per-thread state of the fiber library and the hook that ends it when
// the thread exits. The state must outlive every other thread-local object
// that fibers may still use at exit, so each platform keeps it its own way.
#ifndef QUILL_SRC_FIBER_DETAIL_THREAD_STATE_HPP
#define QUILL_SRC_FIBER_DETAIL_THREAD_STATE_HPP

#include <quill/context/stack_context.hpp>
#include <quill/fiber/detail/continuation.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quill::fibers {
class context;
}

namespace quill::fibers::detail {

// Freed stacks kept for reuse, one last-in first-out list per size and
// allocator (the function that gives a stack back), linked through each
// stack's top word.
struct stack_cache {
    struct bin {
        std::size_t size = 0;
        void (*release)(quill::context::stack_context const&) noexcept = nullptr;
        void* head = nullptr; // the link of the most recently cached stack
    };
    bin bins[4];
    std::size_t bytes = 0;
    // Blocks are kept only between the thread's start-up and its exit hook,
    // which gives them all back.
    bool open = false;
};

// The reservation from which a thread carves unguarded stacks, and how much
// of it is used (guarded_stack_fallback.cpp).
struct stack_slab {
    char* base = nullptr;
    std::size_t used = 0;
};

struct thread_state {
    context* active = nullptr;
    std::uint64_t init_count = 0;
    bool started = false;
    // Set by the platform as the exit hook runs at the end of the process
    // (exit(), the return from main) rather than of the thread alone.
    bool process_ending = false;
    stack_cache stacks;
    stack_slab slab; // used while `stacks` is open
    // What the switches keep (switch_annotations.hpp): the thread's own
    // stack, the stack running and the one that switched to it, and the
    // run-time's exception-handling state of the thread.
    switch_identity own_stack;
    switch_identity* running = nullptr;
    switch_identity* arrived = nullptr;
    eh_state* eh = nullptr;
};

// Opens the thread's stack cache; closing it frees every cached block, and
// blocks given back afterwards go straight to free. Closing it also lets go
// of the thread's slab.
void open_stack_cache(thread_state& state) noexcept;
void close_stack_cache(thread_state& state) noexcept;
void close_stack_slab(stack_slab& slab) noexcept;

#if defined(_WIN32)
// The state's TLS index (platform/win32), 64 or more until the slots exist.
// Written once, before any thread has a state; its assembler name lets the
// inline read below reach it directly instead of through the address table
// that MinGW code keeps for data outside the translation unit.
extern std::atomic<std::uint32_t> win32_state_slot asm("quill_fibers_win32_state_slot");
static_assert(sizeof(std::atomic<std::uint32_t>) == 4);
// The state of a thread that has none yet, or whose slot is past the first 64.
thread_state& win32_slow_thread_state() noexcept;
// The calling thread's state, created on first use. Read inline where
// TlsGetValue reads one of the first 64 slots, in the thread's environment
// block (TlsSlots at 0x1480), without the call into the system (and its
// SetLastError): every fiber operation starts with it, so the index is one
// load and the state a second.
inline thread_state& current_thread_state() noexcept {
    std::uint32_t slot;
    asm("movl quill_fibers_win32_state_slot(%%rip), %0" : "=r"(slot));
    if (slot < 64) [[likely]] {
        void* state;
        asm("movq %%gs:0x1480(,%1,8), %0" : "=r"(state) : "r"(std::uintptr_t{slot}));
        if (state) [[likely]]
            return *static_cast<thread_state*>(state);
    }
    return win32_slow_thread_state();
}
#else
// POSIX keeps it in an initial-exec thread-local (platform/posix), read
// inline: every fiber operation starts with it. `__thread`, since it needs
// no dynamic initialisation, spares the thread_local access wrapper.
extern __thread thread_state posix_thread_state __attribute__((tls_model("initial-exec")));
inline thread_state& current_thread_state() noexcept {
    return posix_thread_state;
}
#endif

// Runs `at_exit` with the calling thread's state when the thread exits, and
// with the state of the thread that calls exit() as exit() begins, before the
// atexit handlers (so perhaps twice: the second call must do nothing). Never
// while the process ends by abort(), _Exit() or std::terminate().
void call_at_thread_exit(void (*at_exit)(thread_state&)) noexcept;

} // namespace quill::fibers::detail

#endif
