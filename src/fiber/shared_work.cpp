#include "detail/idle_wait.hpp"

#include <quill/fiber/algo/shared_work.hpp>

namespace quill::fibers::algo {

std::deque<context*> shared_work::rqueue_;
std::mutex shared_work::rqueue_mtx_;

shared_work::shared_work() noexcept = default;
shared_work::shared_work(bool suspend) noexcept : suspend_(suspend) {}
shared_work::~shared_work() = default;

void shared_work::awakened(context* ctx) noexcept {
    if (ctx->is_context(context::thread_bound)) {
        local_queue_.push_back(ctx);
        return;
    }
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
    return local_queue_.pop_front();
}

bool shared_work::has_ready_fibers() const noexcept {
    std::lock_guard<std::mutex> lk(rqueue_mtx_);
    return !rqueue_.empty() || !local_queue_.empty();
}

void shared_work::suspend_until(time_point const& deadline) {
    if (suspend_)
        detail::idle_wait_until(mtx_, cnd_, flag_, deadline);
}

void shared_work::notify() {
    if (suspend_)
        detail::idle_notify(mtx_, cnd_, flag_);
}

} // namespace quill::fibers::algo
