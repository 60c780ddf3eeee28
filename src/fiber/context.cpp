#include "fiber/detail/exit_unwind.hpp"
#include "fiber/detail/switch_annotations.hpp"
#include "fiber/detail/switching.hpp"

#include <quill/fiber/context.hpp>
#include <quill/fiber/properties.hpp>
#include <quill/fiber/scheduler.hpp>

#include <cstddef>
#include <utility>

namespace quill::fibers {

// The functions run on the target's stack by each kind of switch. The first
// thing each does is to store the suspended context's continuation, so that it
// is set before anyone can see the context as ready.
struct context::switcher {
    struct record {
        context* prev;
        void* extra;
    };

    static void store(detail::fcontext_transfer t) noexcept {
        // A suspended context's continuation is empty until this stores its
        // handle (its identity is there since before the switch).
        detail::continuation_access::store_handle(
            static_cast<record*>(t.data)->prev->m_continuation, t.from);
    }

    static detail::fcontext_transfer plain(detail::fcontext_transfer t) {
        store(t);
        return {nullptr, nullptr};
    }

    // plain() for a switch whose data is the suspended context itself.
    static detail::fcontext_transfer store_data(detail::fcontext_transfer t) noexcept {
        detail::continuation_access::store_handle(static_cast<context*>(t.data)->m_continuation,
                                                  t.from);
        return {nullptr, nullptr};
    }

    static detail::fcontext_transfer unlock(detail::fcontext_transfer t) {
        store(t);
        auto* lk = static_cast<std::unique_lock<detail::spinlock_ttas>*>(
            static_cast<record*>(t.data)->extra);
        // Mark the unique_lock as not owning before freeing the lock itself:
        // once the lock is free, the suspended fiber may run elsewhere and use
        // its unique_lock.
        detail::spinlock_ttas* lock = lk->release();
        *lk = std::unique_lock<detail::spinlock_ttas>(*lock, std::defer_lock);
        lock->unlock();
        return {nullptr, nullptr};
    }

    static detail::fcontext_transfer make_ready(detail::fcontext_transfer t) {
        store(t);
        auto const* r = static_cast<record*>(t.data);
        auto* ready = static_cast<context*>(r->extra);
        // The suspended context ran on this thread: its scheduler is this
        // thread's.
        scheduler* here = r->prev->m_scheduler;
        if (here == ready->m_scheduler)
            here->requeue(ready);
        else
            ready->m_scheduler->schedule_from_remote(ready);
        return {nullptr, nullptr};
    }

    // `slot` is the thread's active-context slot.
    static quill::context::fiber run(context** slot, context* target, void* extra,
                                     detail::fcontext_ontop_function fn) {
        record r{std::exchange(*slot, target), extra};
        detail::switch_identity* identity = nullptr;
        detail::fcontext_t const to =
            detail::continuation_access::take(target->m_continuation, identity);
        detail::switch_save save;
        detail::continuation_access::store_identity(
            r.prev->m_continuation,
            detail::before_switch(detail::state_of_slot(slot), identity, &save));
        detail::fcontext_transfer const t = quill::context::ontop_fcontext(to, &r, fn);
        detail::after_switch(&save);
        return detail::arrived_from(t.from);
    }
    static quill::context::fiber run(context* target, void* extra,
                                     detail::fcontext_ontop_function fn) {
        // The target is attached to this thread's scheduler by now.
        return run(target->m_scheduler->m_active_slot, target, extra, fn);
    }
};

context::context(std::uint64_t initial_count, type t, launch policy) noexcept
    : m_use_count(initial_count), m_type(t), m_policy(policy) {}

context::~context() {
    {
        std::lock_guard<detail::spinlock_ttas> lk(m_wait_lock);
        delete m_properties;
        m_properties = nullptr;
    }
    if (m_continuation) {
        quill::context::fiber suspended = std::move(m_continuation);
    }
    worker_unlink();
    ready_unlink();
    sleep_unlink();
    m_fss_data.clear();
    // `m_waiters` unlinks its remaining entries as it is destroyed.
}

void context::set_properties(fiber_properties* props) noexcept {
    delete m_properties;
    m_properties = props;
}

bool context::wake(std::uint64_t epoch) noexcept {
    if (!m_waker_epoch.compare_exchange_strong(epoch, epoch + 1, std::memory_order_acq_rel))
        return false;
    if (context::active()->get_scheduler() == m_scheduler)
        m_scheduler->schedule(this);
    else
        m_scheduler->schedule_from_remote(this);
    return true;
}

void context::resume() {
    switcher::run(this, nullptr, &switcher::plain);
}

void context::resume(std::unique_lock<detail::spinlock_ttas>& lk) {
    switcher::run(this, &lk, &switcher::unlock);
}

void context::resume(context* ready_ctx) {
    switcher::run(this, ready_ctx, &switcher::make_ready);
}

void context::resume_in_(context** slot) {
    switcher::run(slot, this, nullptr, &switcher::plain);
}

void context::resume_last_in_(context** slot) {
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    resume_in_(slot);
#else
    // The switch is this function's tail call: when the suspended context is
    // resumed, it returns from the switch straight to its caller's caller,
    // by the switch's indirect jump rather than by returns the processor
    // predicts from the other stack. Every switch to a suspended context runs
    // a function on top that returns an empty continuation, so there is
    // nothing to unwind on the way back.
    context* const prev = std::exchange(*slot, this);
    detail::switch_identity* identity = nullptr;
    detail::fcontext_t const to = detail::continuation_access::take(m_continuation, identity);
    detail::continuation_access::store_identity(
        prev->m_continuation,
        detail::before_switch(detail::state_of_slot(slot), identity, nullptr));
    detail::switch_last(to, prev, &switcher::store_data);
#endif
}

void context::resume_in_(context** slot, context* ready_ctx) {
    switcher::run(slot, this, ready_ctx, &switcher::make_ready);
}

quill::context::fiber context::suspend_with_cc() {
    return switcher::run(this, nullptr, &switcher::plain);
}

void context::suspend() {
    m_scheduler->suspend();
}

void context::suspend(std::unique_lock<detail::spinlock_ttas>& lk) {
    m_scheduler->suspend(lk);
    // Woken only to end: the wait's caller removes its queue entry on the way.
    if (m_unwinding)
        throw detail::exit_unwind();
}

void context::join() {
    context* active_ctx = context::active();
    std::unique_lock<detail::spinlock_ttas> lk(m_wait_lock);
    if (m_terminated)
        return;
    m_waiters.suspend_and_wait(lk, active_ctx);
}

void context::yield() {
    m_scheduler->yield(this);
}

quill::context::fiber context::terminate() {
    std::unique_lock<detail::spinlock_ttas> lk(m_wait_lock);
    m_terminated = true;
    m_waiters.notify_all();
    cleanup_fss_();
    return m_scheduler->terminate(lk, this);
}

void context::cleanup_fss_() {
    for (auto& entry : m_fss_data)
        entry.second.do_cleanup();
    m_fss_data.clear();
}

bool context::wait_until(time_point const& deadline) {
    return m_scheduler->wait_until(this, deadline);
}

bool context::wait_until(time_point const& deadline, std::unique_lock<detail::spinlock_ttas>& lk,
                         waker&& w) {
    return m_scheduler->wait_until(this, deadline, lk, std::move(w));
}

void context::schedule(context* ctx) noexcept {
    if (m_scheduler == ctx->m_scheduler)
        m_scheduler->schedule(ctx);
    else
        ctx->m_scheduler->schedule_from_remote(ctx);
}

void context::attach(context* ctx) noexcept {
    m_scheduler->attach_worker_context(ctx);
}

void context::detach() noexcept {
    m_scheduler->detach_worker_context(this);
}

void* context::get_fss_data(void const* key) const {
    auto const it = m_fss_data.find(key);
    return it == m_fss_data.end() ? nullptr : it->second.data;
}

void context::set_fss_data(void const* key,
                           detail::intrusive_ptr<detail::fss_cleanup_function> cleanup, void* data,
                           bool cleanup_existing) {
    auto const it = m_fss_data.find(key);
    if (it == m_fss_data.end()) {
        m_fss_data.emplace(key, fss_data{data, std::move(cleanup)});
        return;
    }
    if (cleanup_existing)
        it->second.do_cleanup();
    if (data) {
        it->second.data = data;
        it->second.cleanup = std::move(cleanup);
    } else {
        m_fss_data.erase(it);
    }
}

void context::release_last_(context* ctx) noexcept {
    quill::context::fiber suspended = std::move(ctx->m_continuation);
    ctx->~context();
    // The fiber returns from its last switch, unwinds and gives its stack back.
    if (suspended)
        suspended = std::move(suspended).resume();
}

main_context::main_context() noexcept : context(1, context::main_context, launch::queued) {}
main_context::~main_context() = default;

dispatcher_context::dispatcher_context() noexcept
    : context(0, context::dispatcher_context, launch::queued) {}
dispatcher_context::~dispatcher_context() = default;

namespace detail {

void context_starter::set_continuation(context* ctx, quill::context::fiber&& c) noexcept {
    ctx->m_continuation = std::move(c);
}

} // namespace detail

} // namespace quill::fibers
