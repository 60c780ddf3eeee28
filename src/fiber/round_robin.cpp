/*
 * Runs ready contexts first in, first out from a single queue, with thread-bound ones taking their
 * turn among the rest.
 */
#include "fiber/detail/idle_wait.hpp"
#include "fiber/detail/prefetch.hpp"

#include <quill/fiber/algo/round_robin.hpp>

namespace quill::fibers::algo {

round_robin::round_robin() noexcept {
    // The scheduler reads this declaration when it takes the algorithm on, so it must be made
    // during construction.
    declare_ready_fifo(m_rqueue);
}
round_robin::~round_robin() = default;

void round_robin::awakened(context* ctx) noexcept {
    m_rqueue.push_back(ctx);
}

context* round_robin::pick_next() noexcept {
    context* ctx = m_rqueue.pop_front();
    if (ctx)
        detail::prefetch_context(ctx);
    return ctx;
}

bool round_robin::has_ready_fibers() const noexcept {
    return !m_rqueue.empty();
}

void round_robin::suspend_until(time_point const& deadline) {
    detail::idle_wait_until(m_mtx, m_cnd, m_flag, deadline);
}

// Also called from other threads, by schedule_from_remote() once it has queued a context.
void round_robin::notify() {
    detail::idle_notify(m_mtx, m_cnd, m_flag);
}

} // namespace quill::fibers::algo
