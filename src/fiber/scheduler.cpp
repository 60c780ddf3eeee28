#include <quill/fiber/algo/round_robin.hpp>
#include <quill/fiber/scheduler.hpp>

#include <cstdint>
#include <utility>

namespace quill::fibers {

// Equal deadlines compare false both ways, so the tree keeps them in insertion order.
bool scheduler::sleeps_before_(detail::tree_hook const* a, detail::tree_hook const* b) noexcept {
    return context::sleep_traits::owner(a)->m_sleep_deadline <
           context::sleep_traits::owner(b)->m_sleep_deadline;
}

scheduler::scheduler() : m_algo(new algo::round_robin()) {
    m_private_ready = (m_algo->capabilities() & algo::algorithm::private_ready_queue) != 0;
    m_fifo = m_algo->declared_ready_fifo();
}

scheduler::~scheduler() {
    // Set before suspending, or dispatch would never leave its loop.
    m_shutdown = true;
    // The dispatcher runs the remaining workers to their end, then comes back.
    context::active()->suspend();
    context::reset_active();
    m_dispatcher_ctx.reset();
    m_main_ctx = nullptr;
    m_terminated_queue.clear();
    m_worker_queue.clear();
    m_sleep_queue.clear();
    // Declared outside the locked block, so the algorithm's reference is dropped after the
    // spinlock is released.
    detail::intrusive_ptr<algo::algorithm> old;
    {
        std::lock_guard<detail::spinlock_ttas> lk(m_remote_ready_lock);
        old.swap(m_algo);
        m_remote_ready_queue.clear();
    }
}

void scheduler::attach_main_context(context* main) noexcept {
    m_main_ctx = main;
    main->m_scheduler = this;
}

void scheduler::attach_dispatcher_context(detail::intrusive_ptr<context> dispatcher) noexcept {
    // Takes over the argument's reference. The scheduler is set before awakened, which may ask the
    // context for it.
    m_dispatcher_ctx.swap(dispatcher);
    m_dispatcher_ctx->m_scheduler = this;
    m_algo->awakened(m_dispatcher_ctx.get());
}

void scheduler::attach_worker_context(context* ctx) noexcept {
    m_worker_queue.push_back(ctx);
    ctx->m_scheduler = this;
}

void scheduler::detach_worker_context(context* ctx) noexcept {
    ctx->worker_unlink();
    ctx->m_scheduler = nullptr;
}

void scheduler::schedule_from_remote(context* ctx) noexcept {
    // The reference keeps the algorithm alive for notify() even if this
    // thread's scheduler ends as soon as it has run `ctx`.
    detail::intrusive_ptr<algo::algorithm> algo;
    {
        std::lock_guard<detail::spinlock_ttas> lk(m_remote_ready_lock);
        m_remote_ready_queue.push_back(ctx);
        // Written under the lock that guards the queue, as is the reset in remote_ready2ready_, so
        // flag and queue change together.
        m_remote_pending.store(true, std::memory_order_relaxed);
        algo = m_algo;
    }
    algo->notify();
}

quill::context::fiber scheduler::dispatch() {
    for (;;) {
        if (m_shutdown) {
            m_algo->notify();
            // Ready fibers that the algorithm keeps apart from any scheduler
            // (a shared queue, a ring others steal from) are this thread's
            // work too: leaving them would lose them once the other threads
            // of the pool have ended as well.
            if (m_worker_queue.empty() && !m_algo->has_ready_fibers())
                break;
        }
        release_terminated_();
        remote_ready2ready_();
        sleep2ready_();
        if (context* ctx = m_algo->pick_next()) {
            ctx->resume(m_dispatcher_ctx.get());
        } else if (m_shutdown && m_process_ending && unwind_blocked_()) {
            continue; // the blocked fibers are ready, to unwind
        } else {
            detail::tree_hook const* first = m_sleep_queue.first();
            m_algo->suspend_until(first ? context::sleep_traits::owner(first)->m_sleep_deadline
                                        : time_point::max());
        }
    }
    release_terminated_();
    return m_main_ctx->suspend_with_cc();
}

quill::context::fiber scheduler::terminate(std::unique_lock<detail::spinlock_ttas>& lk,
                                           context* ctx) {
    // Queued, not released: the dispatcher drops the reference on a later pass, after the switch
    // away from here.
    m_terminated_queue.push_back(ctx);
    ctx->worker_unlink();
    lk.unlock();
    return m_algo->pick_next()->suspend_with_cc();
}

bool scheduler::wait_until(context* ctx, time_point const& deadline) {
    ctx->m_sleep_waker = ctx->create_waker();
    ctx->m_sleep_deadline = deadline;
    // The comparator reads the deadline, so it is set before the insertion and must not change
    // while the hook is linked.
    m_sleep_queue.insert(&ctx->m_sleep_hook, &sleeps_before_);
    // The pick is not tested for null, so some context has to be ready.
    m_algo->pick_next()->resume();
    // True means resumed early: with a deadline at 100, resuming at 40 gives true, at 100 or later
    // false.
    return std::chrono::steady_clock::now() < deadline;
}

bool scheduler::wait_until(context* ctx, time_point const& deadline,
                           std::unique_lock<detail::spinlock_ttas>& lk, waker&& w) {
    ctx->m_sleep_waker = std::move(w);
    ctx->m_sleep_deadline = deadline;
    // The caller's lock is still held while the sleep is filed, then goes to resume.
    m_sleep_queue.insert(&ctx->m_sleep_hook, &sleeps_before_);
    m_algo->pick_next()->resume(lk);
    return std::chrono::steady_clock::now() < deadline;
}

bool scheduler::has_ready_fibers() const noexcept {
    return m_algo->has_ready_fibers();
}

void scheduler::set_algo(detail::intrusive_ptr<algo::algorithm> new_algo) noexcept {
    // As put back by a switch, so that an algorithm that keeps such contexts
    // apart still receives them in pick order.
    m_requeueing = true;
    while (m_algo->has_ready_fibers())
        new_algo->awakened(m_algo->pick_next());
    m_requeueing = false;
    m_private_ready = (new_algo->capabilities() & algo::algorithm::private_ready_queue) != 0;
    std::lock_guard<detail::spinlock_ttas> lk(m_remote_ready_lock);
    m_algo.swap(new_algo);
    m_fifo = m_algo->declared_ready_fifo();
    // The old algorithm goes with `new_algo` once the lock is released.
}

// At the end of the process, with nothing ready: if nothing can make a fiber
// of this thread ready any more (none sleeps, none has been woken from
// another thread), each blocked one is marked and woken through its pending
// ticket; it unwinds from its wait and ends. True when any was woken.
bool scheduler::unwind_blocked_() noexcept {
    if (m_worker_queue.empty() || !m_sleep_queue.empty() ||
        m_remote_pending.load(std::memory_order_relaxed))
        return false;
    bool woken = false;
    m_worker_queue.for_each([&woken](context* ctx) {
        std::uint64_t const epoch = ctx->m_waker_epoch.load(std::memory_order_acquire);
        // An odd epoch is a ticket handed out and not yet used: the fiber
        // waits in a queue.
        if (epoch % 2 == 0 || !ctx->is_resumable())
            return;
        ctx->m_unwinding = true;
        woken = ctx->wake(epoch) || woken;
    });
    return woken;
}

void scheduler::release_terminated_() noexcept {
    while (context* ctx = m_terminated_queue.pop_front())
        intrusive_ptr_release(ctx);
}

void scheduler::remote_ready2ready_() noexcept {
    // Read without the lock, so that a polling dispatcher does not contend on
    // every pass with the threads that wake its fibers. The flag is written
    // only under the lock, with the queue; a read that misses a push still
    // under way is followed by another pass, or, for an idle thread, by the
    // notify() that comes after the push (whose wait synchronises with it).
    if (!m_remote_pending.load(std::memory_order_relaxed))
        return;
    detail::intrusive_slist<context, &context::m_remote_ready_hook> local;
    {
        std::lock_guard<detail::spinlock_ttas> lk(m_remote_ready_lock);
        local.swap(m_remote_ready_queue);
        m_remote_pending.store(false, std::memory_order_relaxed);
    }
    while (context* ctx = local.pop_front())
        schedule(ctx);
}

void scheduler::sleep2ready_() noexcept {
    if (m_sleep_queue.empty())
        return; // spares a clock read on every pass
    time_point const now = std::chrono::steady_clock::now();
    while (detail::tree_hook* first = m_sleep_queue.first()) {
        context* ctx = context::sleep_traits::owner(first);
        // The earliest deadline comes first, so the first one not due ends the pass. At now = 50,
        // deadlines 30 and 50 wake and 70 stays.
        if (ctx->m_sleep_deadline > now)
            break;
        // Unlinked before its deadline changes, which would upset the order, and so that first()
        // moves on.
        detail::ordered_tree::erase(first);
        ctx->m_sleep_deadline = time_point::max();
        ctx->m_sleep_waker.wake();
    }
}

namespace detail {

void bind_active_slot(scheduler& sched, context** slot) noexcept {
    sched.m_active_slot = slot;
}

} // namespace detail

} // namespace quill::fibers
