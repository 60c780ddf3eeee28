// The per-thread scheduler: the thread's queues (sleeping fibers, fibers made
// ready by other threads, terminated fibers, every attached worker), the
// scheduling algorithm that keeps the ready queue, and the dispatch loop that
// runs on the dispatcher context. Only schedule_from_remote may be called
// from another thread.
#ifndef QUILL_FIBER_SCHEDULER_HPP
#define QUILL_FIBER_SCHEDULER_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/continuation.hpp>
#include <quill/fiber/detail/hooks.hpp>
#include <quill/fiber/detail/intrusive_ptr.hpp>
#include <quill/fiber/detail/ordered_tree.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>

#include <atomic>
#include <chrono>
#include <mutex>

namespace quill::fibers {

class scheduler;

namespace detail {
// Tells the thread's scheduler where the thread keeps its active context.
void bind_active_slot(scheduler& sched, context** slot) noexcept;
} // namespace detail

// One per thread: runs the thread's fibers with its algorithm, keeps the
// sleeping ones and takes fibers made ready by other threads. Programs reach
// it through this_fiber and use_scheduling_algorithm; the members below are
// for the library's own contexts and for custom algorithms.
class QUILL_FIBERS_DECL scheduler {
public:
    using time_point = std::chrono::steady_clock::time_point; // deadlines

    scheduler(); // with round_robin
    scheduler(scheduler const&) = delete;
    scheduler& operator=(scheduler const&) = delete;
    // Runs the attached workers to completion, then releases the dispatcher.
    virtual ~scheduler();

    // Takes on the thread's main context, its dispatcher, or a new worker
    // fiber; a worker that moves to another thread is detached first.
    void attach_main_context(context* main) noexcept;
    void attach_dispatcher_context(detail::intrusive_ptr<context> dispatcher) noexcept;
    void attach_worker_context(context* ctx) noexcept;
    void detach_worker_context(context* ctx) noexcept;

    // Makes `ctx` ready: from this thread, or from another one (through the
    // remote-ready queue, waking this thread if it sleeps).
    // Inline: every yield makes a context ready.
    void schedule(context* ctx) noexcept {
        ctx->sleep_unlink();
        if (m_fifo)
            m_fifo->push_back(ctx);
        else
            m_algo->awakened(ctx);
    }
    void schedule_from_remote(context* ctx) noexcept;

    // The dispatcher's loop; returns when the scheduler shuts down.
    quill::context::fiber dispatch();
    // Ends the fiber `ctx` (its lock held) and switches to the next one.
    quill::context::fiber terminate(std::unique_lock<detail::spinlock_ttas>& lk, context* ctx);
    // Lets the other ready fibers run, `ctx` being ready again.
    // Inline: every frame live across a switch costs a mispredicted return.
    void yield(context* ctx) {
        if (algo::algorithm::ready_fifo* const q = m_fifo) {
            // The queue is this thread's alone, so `ctx` can go back into it
            // before the switch: nothing can take it until it has left its
            // stack, and the order is the one the far side would make.
            context* next = q->front();
            if (next == m_dispatcher_ctx.get() && dispatcher_idle_()) {
                // The dispatcher's pass would only run the next ready
                // context: `ctx`, then the dispatcher, go to the back, as the
                // switch to the dispatcher and its pass would put them.
                next = q->pass_front(ctx);
                if (next == ctx)
                    return; // nothing else is ready
            } else {
                q->replace_front(ctx);
            }
            next->resume_last_in_(m_active_slot);
            return;
        }
        context* next = pick_next_();
        context* ready = ctx;
        if (next == m_dispatcher_ctx.get() && dispatcher_idle_()) {
            // The dispatcher's pass would only run the next ready context: do
            // here what the switch to it and its pass would, in the same
            // order. The pass resumes that context with the dispatcher made
            // ready on the far side of the switch, and so does this one.
            requeue(ctx);
            next = pick_next_();
            ready = m_dispatcher_ctx.get();
            if (next == ctx) {
                requeue(ready);
                return;
            }
        }
        if (m_private_ready) {
            // Nothing can take `ready` from this thread's own queue before it
            // has left its stack: it goes back now, in the place the far side
            // would put it, and the switch is a plain one.
            requeue(ready);
            next->resume_last_in_(m_active_slot);
            return;
        }
        // One switch site for both cases: its switch function's return is
        // predicted when the fiber switched to suspended here too.
        next->resume_in_(m_active_slot, ready);
    }
    // Suspends `ctx` until the deadline or until woken (the second form wakes
    // through `w` and releases `lk` once suspended); true when woken before
    // the deadline.
    bool wait_until(context* ctx, time_point const& deadline);
    bool wait_until(context* ctx, time_point const& deadline,
                    std::unique_lock<detail::spinlock_ttas>& lk, waker&& w);
    // Suspends the running fiber until something makes it ready (releasing
    // `lk` once suspended).
    void suspend() { pick_past_idle_dispatcher_()->resume(); }
    void suspend(std::unique_lock<detail::spinlock_ttas>& lk) {
        pick_past_idle_dispatcher_()->resume(lk);
    }
    // Makes `ctx` ready as the switch away from it does (an algorithm may
    // queue such a context apart from those that others make ready).
    // Such a context has just run, so it is in no sleep queue.
    void requeue(context* ctx) noexcept {
        if (m_fifo) {
            m_fifo->push_back(ctx); // a fifo does not tell the two apart
            return;
        }
        m_requeueing = true;
        m_algo->awakened(ctx);
        m_requeueing = false;
    }
    bool is_requeueing() const noexcept { return m_requeueing; }

    // The process is ending (exit() or the return from main, on this
    // thread): when the thread ends, fibers that are blocked for good (none
    // ready, sleeping or woken from elsewhere) are unwound instead of waited
    // for. Without it, thread exit waits for every fiber, blocked or not:
    // another thread may still wake them.
    void set_process_ending() noexcept { m_process_ending = true; }

    // Whether the algorithm holds ready fibers.
    bool has_ready_fibers() const noexcept;
    // Installs a new algorithm; the ready fibers move to it.
    void set_algo(detail::intrusive_ptr<algo::algorithm> new_algo) noexcept;

private:
    friend struct context::switcher;
    friend void detail::bind_active_slot(scheduler& sched, context** slot) noexcept;

    void release_terminated_() noexcept;
    bool unwind_blocked_() noexcept;
    void remote_ready2ready_() noexcept;
    void sleep2ready_() noexcept;
    // True when a pass of the dispatch loop would find nothing to do but run
    // the next ready context, and the ready queue is this thread's alone (a
    // context queued before its switch away cannot be taken elsewhere: the
    // algorithm's private_ready_queue).
    bool dispatcher_idle_() const noexcept {
        return m_private_ready && !m_shutdown && m_terminated_queue.empty() &&
               m_sleep_queue.empty() && !m_remote_pending.load(std::memory_order_relaxed);
    }
    context* pick_next_() noexcept { return m_fifo ? m_fifo->pop_front() : m_algo->pick_next(); }
    context* pick_past_idle_dispatcher_() noexcept {
        context* next = pick_next_();
        if (next != m_dispatcher_ctx.get() || !dispatcher_idle_())
            return next;
        context* after = pick_next_();
        if (!after)
            return next; // the dispatcher waits for work
        requeue(next);
        return after;
    }
    static bool sleeps_before_(detail::tree_hook const* a, detail::tree_hook const* b) noexcept;

    detail::spinlock_ttas m_remote_ready_lock;
    detail::intrusive_slist<context, &context::m_remote_ready_hook> m_remote_ready_queue;
    detail::intrusive_ptr<algo::algorithm> m_algo;
    // The algorithm's declared ready fifo, which the switching paths then
    // work on without calls into the algorithm; read at install.
    algo::algorithm::ready_fifo* m_fifo = nullptr;
    detail::ordered_tree m_sleep_queue;
    detail::intrusive_list<context, context::worker_traits> m_worker_queue;
    detail::intrusive_slist<context, &context::m_terminated_hook> m_terminated_queue;
    detail::intrusive_ptr<context> m_dispatcher_ctx;
    context* m_main_ctx = nullptr;
    // The thread's active-context slot, so that a switch finds it without a
    // thread-local lookup.
    context** m_active_slot = nullptr;
    bool m_shutdown = false;
    bool m_process_ending = false;
    bool m_requeueing = false;
    bool m_private_ready = true; // the algorithm's private_ready_queue, read at install
    // Set while the remote-ready queue holds contexts; read without the lock.
    std::atomic<bool> m_remote_pending{false};
};

} // namespace quill::fibers

#endif
