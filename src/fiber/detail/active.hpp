// The thread's active context, as the switching code updates it.
#ifndef QUILL_SRC_FIBER_DETAIL_ACTIVE_HPP
#define QUILL_SRC_FIBER_DETAIL_ACTIVE_HPP

namespace quill::fibers {
class context;
}

namespace quill::fibers::detail {

// Makes `ctx` the thread's active context and returns the previous one. Kept
// out of line, with the thread-local storage it reads, so that no caller
// keeps a thread's storage address across a switch that moves the fiber to
// another thread.
context* exchange_active(context* ctx) noexcept;

} // namespace quill::fibers::detail

#endif
