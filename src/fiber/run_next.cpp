#include "fiber/detail/idle_wait.hpp"
#include "fiber/detail/prefetch.hpp"

#include <quill/fiber/algo/run_next.hpp>
#include <quill/fiber/scheduler.hpp>

namespace quill::fibers::algo {

run_next::run_next() noexcept {
    declare(private_ready_queue);
}
run_next::~run_next() = default;

void run_next::awakened(context* ctx) noexcept {
    // A context that a switch puts back (the one that yielded, or the
    // dispatcher after a pass) goes to the back like the thread-bound ones.
    if (ctx->is_context(context::thread_bound) || ctx->get_scheduler()->is_requeueing())
        m_back.push_back(ctx);
    else
        m_next.push_front(ctx);
}

context* run_next::pick_next() noexcept {
    context* ctx = nullptr;
    if (!m_next.empty() && (m_streak < front_streak_limit || m_back.empty())) {
        ctx = m_next.pop_front();
        ++m_streak;
    } else {
        ctx = m_back.pop_front();
        m_streak = 0;
    }
    if (ctx)
        detail::prefetch_context(ctx);
    return ctx;
}

bool run_next::has_ready_fibers() const noexcept {
    return !m_next.empty() || !m_back.empty();
}

void run_next::suspend_until(time_point const& deadline) {
    detail::idle_wait_until(m_mtx, m_cnd, m_flag, deadline);
}

void run_next::notify() {
    detail::idle_notify(m_mtx, m_cnd, m_flag);
}

} // namespace quill::fibers::algo
