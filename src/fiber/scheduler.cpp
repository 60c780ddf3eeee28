#include <quill/fiber/algo/round_robin.hpp>
#include <quill/fiber/scheduler.hpp>

#include <utility>

namespace quill::fibers {

bool scheduler::sleeps_before_(detail::tree_hook const* a, detail::tree_hook const* b) noexcept {
    return context::sleep_traits::owner(a)->sleep_deadline_ <
           context::sleep_traits::owner(b)->sleep_deadline_;
}

scheduler::scheduler() : algo_(new algo::round_robin()) {}

scheduler::~scheduler() {
    shutdown_ = true;
    // The dispatcher runs the remaining workers to their end, then comes back.
    context::active()->suspend();
    context::reset_active();
    dispatcher_ctx_.reset();
    main_ctx_ = nullptr;
    terminated_queue_.clear();
    worker_queue_.clear();
    sleep_queue_.clear();
    detail::intrusive_ptr<algo::algorithm> old;
    {
        std::lock_guard<detail::spinlock_ttas> lk(remote_ready_lock_);
        old.swap(algo_);
        remote_ready_queue_.clear();
    }
}

void scheduler::attach_main_context(context* main) noexcept {
    main_ctx_ = main;
    main->scheduler_ = this;
}

void scheduler::attach_dispatcher_context(detail::intrusive_ptr<context> dispatcher) noexcept {
    dispatcher_ctx_.swap(dispatcher);
    dispatcher_ctx_->scheduler_ = this;
    algo_->awakened(dispatcher_ctx_.get());
}

void scheduler::attach_worker_context(context* ctx) noexcept {
    worker_queue_.push_back(ctx);
    ctx->scheduler_ = this;
}

void scheduler::detach_worker_context(context* ctx) noexcept {
    ctx->worker_unlink();
    ctx->scheduler_ = nullptr;
}

void scheduler::schedule(context* ctx) noexcept {
    ctx->sleep_unlink();
    algo_->awakened(ctx);
}

void scheduler::schedule_from_remote(context* ctx) noexcept {
    // The reference keeps the algorithm alive for notify() even if this
    // thread's scheduler ends as soon as it has run `ctx`.
    detail::intrusive_ptr<algo::algorithm> algo;
    {
        std::lock_guard<detail::spinlock_ttas> lk(remote_ready_lock_);
        remote_ready_queue_.push_back(ctx);
        algo = algo_;
    }
    algo->notify();
}

quill::context::fiber scheduler::dispatch() {
    for (;;) {
        if (shutdown_) {
            algo_->notify();
            if (worker_queue_.empty())
                break;
        }
        release_terminated_();
        remote_ready2ready_();
        sleep2ready_();
        if (context* ctx = algo_->pick_next()) {
            ctx->resume(dispatcher_ctx_.get());
        } else {
            detail::tree_hook const* first = sleep_queue_.first();
            algo_->suspend_until(first ? context::sleep_traits::owner(first)->sleep_deadline_
                                       : time_point::max());
        }
    }
    release_terminated_();
    return main_ctx_->suspend_with_cc();
}

quill::context::fiber scheduler::terminate(std::unique_lock<detail::spinlock_ttas>& lk,
                                           context* ctx) {
    terminated_queue_.push_back(ctx);
    ctx->worker_unlink();
    lk.unlock();
    return algo_->pick_next()->suspend_with_cc();
}

bool scheduler::wait_until(context* ctx, time_point const& deadline) {
    ctx->sleep_waker_ = ctx->create_waker();
    ctx->sleep_deadline_ = deadline;
    sleep_queue_.insert(&ctx->sleep_hook_, &sleeps_before_);
    algo_->pick_next()->resume();
    return std::chrono::steady_clock::now() < deadline;
}

bool scheduler::wait_until(context* ctx, time_point const& deadline,
                           std::unique_lock<detail::spinlock_ttas>& lk, waker&& w) {
    ctx->sleep_waker_ = std::move(w);
    ctx->sleep_deadline_ = deadline;
    sleep_queue_.insert(&ctx->sleep_hook_, &sleeps_before_);
    algo_->pick_next()->resume(lk);
    return std::chrono::steady_clock::now() < deadline;
}

bool scheduler::has_ready_fibers() const noexcept {
    return algo_->has_ready_fibers();
}

void scheduler::set_algo(detail::intrusive_ptr<algo::algorithm> new_algo) noexcept {
    while (algo_->has_ready_fibers())
        new_algo->awakened(algo_->pick_next());
    std::lock_guard<detail::spinlock_ttas> lk(remote_ready_lock_);
    algo_.swap(new_algo);
    // The old algorithm goes with `new_algo` once the lock is released.
}

void scheduler::release_terminated_() noexcept {
    while (context* ctx = terminated_queue_.pop_front())
        intrusive_ptr_release(ctx);
}

void scheduler::remote_ready2ready_() noexcept {
    detail::intrusive_slist<context, &context::remote_ready_hook_> local;
    {
        std::lock_guard<detail::spinlock_ttas> lk(remote_ready_lock_);
        local.swap(remote_ready_queue_);
    }
    while (context* ctx = local.pop_front())
        schedule(ctx);
}

void scheduler::sleep2ready_() noexcept {
    if (sleep_queue_.empty())
        return; // spares a clock read on every pass
    time_point const now = std::chrono::steady_clock::now();
    while (detail::tree_hook* first = sleep_queue_.first()) {
        context* ctx = context::sleep_traits::owner(first);
        if (ctx->sleep_deadline_ > now)
            break;
        detail::ordered_tree::erase(first);
        ctx->sleep_deadline_ = time_point::max();
        ctx->sleep_waker_.wake();
    }
}

} // namespace quill::fibers
