#include "fiber/detail/idle_wait.hpp"

#include <quill/fiber/algo/shared_work.hpp>

#include <atomic>
#include <cstddef>

namespace quill::fibers::algo {

std::deque<context*> shared_work::rqueue_;
std::mutex shared_work::rqueue_mtx_;

namespace {
// The entries of rqueue_, written under rqueue_mtx_ and read without it, so
// that a polling thread passes an empty queue without taking the mutex that
// every thread of the pool takes to queue work.
std::atomic<std::size_t> shared_size{0};
} // namespace

shared_work::shared_work() noexcept = default;
shared_work::shared_work(bool suspend) noexcept : m_suspend(suspend) {}
shared_work::~shared_work() = default;

void shared_work::awakened(context* ctx) noexcept {
    if (ctx->is_context(context::thread_bound)) {
        m_local_queue.push_back(ctx);
        return;
    }
    ctx->detach();
    std::lock_guard<std::mutex> lk(rqueue_mtx_);
    rqueue_.push_back(ctx);
    shared_size.store(rqueue_.size(), std::memory_order_relaxed);
}

context* shared_work::pick_next() noexcept {
    context* ctx = nullptr;
    if (shared_size.load(std::memory_order_relaxed) != 0) {
        std::lock_guard<std::mutex> lk(rqueue_mtx_);
        if (!rqueue_.empty()) {
            ctx = rqueue_.front();
            rqueue_.pop_front();
            shared_size.store(rqueue_.size(), std::memory_order_relaxed);
        }
    }
    if (ctx) {
        m_idle_passes = 0;
        context::active()->attach(ctx);
        return ctx;
    }
    ctx = m_local_queue.pop_front();
    if (ctx)
        m_idle_passes = 0;
    return ctx;
}

bool shared_work::has_ready_fibers() const noexcept {
    std::lock_guard<std::mutex> lk(rqueue_mtx_);
    return !rqueue_.empty() || !m_local_queue.empty();
}

void shared_work::suspend_until(time_point const& deadline) {
    if (m_suspend)
        detail::idle_wait_until(m_mtx, m_cnd, m_flag, deadline);
    else
        detail::idle_poll(m_idle_passes);
}

void shared_work::notify() {
    if (m_suspend)
        detail::idle_notify(m_mtx, m_cnd, m_flag);
}

} // namespace quill::fibers::algo
