// The per-thread state of the fiber library and the hook that ends it when
// the thread exits. The state must outlive every other thread-local object
// that fibers may still use at exit, so each platform keeps it its own way.
#ifndef QUILL_SRC_FIBER_DETAIL_THREAD_STATE_HPP
#define QUILL_SRC_FIBER_DETAIL_THREAD_STATE_HPP

#include <cstdint>

namespace quill::fibers {
class context;
}

namespace quill::fibers::detail {

struct thread_state {
    context* active = nullptr;
    std::uint64_t init_count = 0;
    bool started = false;
};

// The calling thread's state, created on first use.
thread_state& current_thread_state() noexcept;

// Runs `at_exit` with the calling thread's state once, when the thread exits
// (for the process's first thread: at process exit).
void call_at_thread_exit(void (*at_exit)(thread_state&)) noexcept;

} // namespace quill::fibers::detail

#endif
