#include "detail/idle_wait.hpp"
#include "detail/prefetch.hpp"

#include <quill/fiber/algo/round_robin.hpp>

namespace quill::fibers::algo {

round_robin::round_robin() noexcept = default;
round_robin::~round_robin() = default;

void round_robin::awakened(context* ctx) noexcept {
    rqueue_.push_back(ctx);
}

context* round_robin::pick_next() noexcept {
    context* ctx = rqueue_.pop_front();
    if (ctx)
        detail::prefetch_context(ctx);
    return ctx;
}

bool round_robin::has_ready_fibers() const noexcept {
    return !rqueue_.empty();
}

void round_robin::suspend_until(time_point const& deadline) {
    detail::idle_wait_until(mtx_, cnd_, flag_, deadline);
}

void round_robin::notify() {
    detail::idle_notify(mtx_, cnd_, flag_);
}

} // namespace quill::fibers::algo
