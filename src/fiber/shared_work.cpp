/*
 * Shares unbound contexts among threads through one static queue under a mutex, first in, first
 * out, while thread-bound ones stay in the instance's own queue. A shared context leaves its
 * scheduler on entry and joins the picking thread's on exit.
 */
#include "fiber/detail/idle_wait.hpp"

#include <quill/fiber/algo/shared_work.hpp>

namespace quill::fibers::algo {

std::deque<context*> shared_work::rqueue_;
std::mutex shared_work::rqueue_mtx_;

shared_work::shared_work() noexcept = default;
shared_work::shared_work(bool suspend) noexcept : m_suspend(suspend) {}
shared_work::~shared_work() = default;

void shared_work::awakened(context* ctx) noexcept {
    if (ctx->is_context(context::thread_bound)) {
        m_local_queue.push_back(ctx);
        return;
    }
    // Detached before it is queued, since another thread may pick it as soon as the mutex is free.
    ctx->detach();
    std::lock_guard<std::mutex> lk(rqueue_mtx_);
    rqueue_.push_back(ctx);
}

context* shared_work::pick_next() noexcept {
    context* ctx = nullptr;
    {
        std::lock_guard<std::mutex> lk(rqueue_mtx_);
        if (!rqueue_.empty()) {
            ctx = rqueue_.front();
            rqueue_.pop_front();
        }
    }
    if (ctx) {
        context::active()->attach(ctx);
        return ctx;
    }
    // Thread-bound contexts get their turn when the shared queue is empty.
    return m_local_queue.pop_front();
}

bool shared_work::has_ready_fibers() const noexcept {
    std::lock_guard<std::mutex> lk(rqueue_mtx_);
    return !rqueue_.empty() || !m_local_queue.empty();
}

void shared_work::suspend_until(time_point const& deadline) {
    // Without m_suspend this returns at once, so an idle dispatcher keeps polling.
    if (m_suspend)
        detail::idle_wait_until(m_mtx, m_cnd, m_flag, deadline);
}

void shared_work::notify() {
    if (m_suspend)
        detail::idle_notify(m_mtx, m_cnd, m_flag);
}

} // namespace quill::fibers::algo
