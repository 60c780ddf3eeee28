// Gives up the rest of the thread's time slice by sleeping for no time (the
// spinlock's second stage of waiting; its third is std::this_thread::yield).
#ifndef QUILL_SRC_FIBER_DETAIL_SLEEP_ZERO_HPP
#define QUILL_SRC_FIBER_DETAIL_SLEEP_ZERO_HPP

namespace quill::fibers::detail {

// The standard library's sleep_for returns at once for a zero duration,
// without entering the system, so each platform says it its own way.
void sleep_zero() noexcept;

} // namespace quill::fibers::detail

#endif
