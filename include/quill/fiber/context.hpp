// The control block of one fiber.
//
// A context holds the fiber's suspended machine context, the scheduler it is
// attached to, one hook for each queue that can hold it (so queueing never
// allocates), the fibers waiting to join it, its fiber-specific storage and
// its scheduling properties. Each thread has one main context (its own stack)
// and one dispatcher context (the scheduler's loop); user fibers are worker
// contexts, each on a stack of its own.
//
// Every switch follows one pattern: the running context makes the target the
// thread's active context and resumes it with a short function run on the
// target's stack, which stores the running context's continuation in its
// `continuation` field. So a context's continuation is set exactly while it
// is suspended.
#ifndef QUILL_FIBER_CONTEXT_HPP
#define QUILL_FIBER_CONTEXT_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/continuation.hpp>
#include <quill/fiber/detail/fiber_record.hpp>
#include <quill/fiber/detail/fss.hpp>
#include <quill/fiber/detail/hooks.hpp>
#include <quill/fiber/detail/intrusive_ptr.hpp>
#include <quill/fiber/detail/ordered_tree.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>
#include <quill/fiber/waker.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>

namespace quill::fibers {

class scheduler;
class fiber_properties;

// How a new fiber starts: at once (the launcher is made ready), or made ready
// while the launcher goes on (the default).
enum class launch : std::uint32_t { immediate = 0, queued = 1 };

// The control block of one fiber (see the file's comment). Programs meet it
// through fiber::id and in custom algorithms, which queue contexts.
class QUILL_FIBERS_DECL context {
public:
    using time_point = std::chrono::steady_clock::time_point; // deadlines

    // Which kind of context this is; thread_bound ones never move.
    enum type : std::uint32_t {
        worker_context = 1,
        main_context = 2,
        dispatcher_context = 4,
        thread_bound = main_context | dispatcher_context
    };

    // A fiber's identity: comparable, printable, and the same for the whole
    // life of the fiber.
    class id {
    public:
        id() noexcept = default;                                             // no fiber
        explicit id(context const* ctx) noexcept : m_ctx(ctx) {}             // the fiber of `ctx`
        explicit operator bool() const noexcept { return m_ctx != nullptr; } // names a fiber
        // The id as a number.
        std::uintptr_t value() const noexcept { return reinterpret_cast<std::uintptr_t>(m_ctx); }
        friend bool operator==(id a, id b) noexcept { return a.value() == b.value(); }
        friend bool operator!=(id a, id b) noexcept { return a.value() != b.value(); }
        friend bool operator<(id a, id b) noexcept { return a.value() < b.value(); }
        friend bool operator>(id a, id b) noexcept { return a.value() > b.value(); }
        friend bool operator<=(id a, id b) noexcept { return a.value() <= b.value(); }
        friend bool operator>=(id a, id b) noexcept { return a.value() >= b.value(); }

        // Writes the id as an address.
        template <class CharT, class Traits>
        friend std::basic_ostream<CharT, Traits>& operator<<(std::basic_ostream<CharT, Traits>& os,
                                                             id const& i) {
            return os << static_cast<void const*>(i.m_ctx);
        }

    private:
        context const* m_ctx = nullptr;
    };

    // A context with `initial_count` references, of kind `t`.
    context(std::uint64_t initial_count, type t, launch policy) noexcept;
    context(context const&) = delete;
    context& operator=(context const&) = delete;
    virtual ~context();

    // The thread's running context; the first call on a thread sets up the
    // thread's main context, scheduler and dispatcher.
    static context* active();
    static void reset_active() noexcept; // forgets the thread's active context

    id get_id() const noexcept { return id(this); }                   // its fiber's id
    scheduler* get_scheduler() const noexcept { return m_scheduler; } // the scheduler it belongs to
    bool is_resumable() const noexcept { return static_cast<bool>(m_continuation); } // suspended
    bool is_context(type t) const noexcept { return (m_type & t) != 0; }             // of kind `t`
    // Whether the process is ending with this fiber blocked for good, so that
    // its stack is being unwound (its waits throw) instead of waited for.
    bool is_unwinding_at_exit() const noexcept { return m_unwinding; }
    launch get_policy() const noexcept { return m_policy; } // how it was launched
    fiber_properties* get_properties() const noexcept { return m_properties; } // null: none
    void set_properties(fiber_properties* props) noexcept;                     // takes ownership

    // A ticket for the next wake-up of this context.
    waker create_waker() noexcept {
        return {this, m_waker_epoch.fetch_add(1, std::memory_order_acq_rel) + 1};
    }
    // Makes this context ready if `epoch` is still its wake-up generation.
    bool wake(std::uint64_t epoch) noexcept;

    // Switch to this context; the running one is suspended. The switching
    // operations are not noexcept: unwinding a suspended fiber passes through
    // them.
    void resume();
    // ... and releases `lk` once the running one has left its stack.
    void resume(std::unique_lock<detail::spinlock_ttas>& lk);
    // ... and makes `ready_ctx` ready once the running one has left its stack.
    void resume(context* ready_ctx);
    // Switch to this context; returns the continuation that the switch back
    // hands over.
    quill::context::fiber suspend_with_cc();

    // The running context (this one) waits until made ready (releasing `lk`
    // once it is suspended).
    void suspend();
    void suspend(std::unique_lock<detail::spinlock_ttas>& lk);
    // The running fiber waits until this one has ended.
    void join();
    // The running context (this one) lets the other ready fibers run.
    void yield();
    // Ends this context's fiber and switches away for good.
    quill::context::fiber terminate();
    // The running context (this one) sleeps until the deadline or a wake-up
    // (through `w`, releasing `lk`); true when woken before the deadline.
    bool wait_until(time_point const& deadline);
    bool wait_until(time_point const& deadline, std::unique_lock<detail::spinlock_ttas>& lk,
                    waker&& w);
    // Makes `ctx` ready on its own scheduler, from whichever thread.
    void schedule(context* ctx) noexcept;
    // Moves the worker `ctx` to this context's scheduler, or off its own.
    void attach(context* ctx) noexcept;
    void detach() noexcept;

    // The fiber-specific value under `key`, and setting it (fiber_specific_ptr).
    void* get_fss_data(void const* key) const;
    void set_fss_data(void const* key, detail::intrusive_ptr<detail::fss_cleanup_function> cleanup,
                      void* data, bool cleanup_existing);

    // Whether it is in the scheduler's list of workers, a ready queue, another
    // thread's remote-ready queue, the sleep queue or the terminated queue.
    bool worker_is_linked() const noexcept { return m_worker_hook.is_linked(); }
    bool ready_is_linked() const noexcept { return m_ready_hook.is_linked(); }
    bool remote_ready_is_linked() const noexcept { return m_remote_ready_hook != nullptr; }
    bool sleep_is_linked() const noexcept { return m_sleep_hook.is_linked(); }
    bool terminated_is_linked() const noexcept { return m_terminated_hook != nullptr; }
    // Takes it out of the worker list, a ready queue or the sleep queue.
    void worker_unlink() noexcept { m_worker_hook.unlink(); }
    void ready_unlink() noexcept { m_ready_hook.unlink(); }
    void sleep_unlink() noexcept {
        if (m_sleep_hook.is_linked())
            detail::ordered_tree::erase(&m_sleep_hook);
    }

    // Contexts are held by intrusive reference counts.
    friend void intrusive_ptr_add_ref(context* ctx) noexcept {
        ctx->m_use_count.fetch_add(1, std::memory_order_relaxed);
    }
    friend void intrusive_ptr_release(context* ctx) noexcept {
        if (ctx->m_use_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            release_last_(ctx);
    }

    // Hook access for the queues that hold contexts: from a context to its
    // hook, and back.
    struct ready_traits {
        static detail::list_hook* hook(context* c) noexcept { return &c->m_ready_hook; } // the hook
        static context* owner(detail::list_hook* h) noexcept; // its context
    };
    // The same for the worker list.
    struct worker_traits {
        // The hook, and its context.
        static detail::list_hook* hook(context* c) noexcept { return &c->m_worker_hook; }
        static context* owner(detail::list_hook* h) noexcept;
    };
    // The same for the sleep queue.
    struct sleep_traits {
        static detail::tree_hook* hook(context* c) noexcept { return &c->m_sleep_hook; } // the hook
        // Its context.
        static context* owner(detail::tree_hook* h) noexcept;
        static context const* owner(detail::tree_hook const* h) noexcept;
    };

protected:
    // Cleans up every fiber-specific value of this context, in key order.
    void cleanup_fss_();

private:
    friend class scheduler;
    struct switcher;
    friend struct detail::context_starter;

    struct fss_data {
        void* data = nullptr;
        detail::intrusive_ptr<detail::fss_cleanup_function> cleanup;

        void do_cleanup() {
            if (cleanup)
                (*cleanup)(data);
        }
    };

    static void release_last_(context* ctx) noexcept;
    // resume() and resume(ready_ctx) for the scheduler, which holds the
    // thread's active-context slot `slot`: its switching path then need not
    // reach this context's scheduler first.
    void resume_in_(context** slot);
    void resume_in_(context** slot, context* ready_ctx);
    // resume_in_(slot) as the last thing the caller does: nothing of the
    // caller's frame may be needed once it is resumed.
    void resume_last_in_(context** slot);

    std::atomic<std::uint64_t> m_use_count;
    context* m_remote_ready_hook = nullptr;
    detail::spinlock_ttas m_wait_lock;
    bool m_terminated = false;
    bool m_unwinding = false; // see is_unwinding_at_exit()
    wait_queue m_waiters;
    std::atomic<std::uint64_t> m_waker_epoch{0};
    scheduler* m_scheduler = nullptr;
    std::map<void const*, fss_data> m_fss_data;
    detail::tree_hook m_sleep_hook;
    waker m_sleep_waker;
    detail::list_hook m_ready_hook;
    context* m_terminated_hook = nullptr;
    detail::list_hook m_worker_hook;
    fiber_properties* m_properties = nullptr;
    quill::context::fiber m_continuation;
    time_point m_sleep_deadline = time_point::max();
    type m_type;
    launch m_policy;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

inline context* context::ready_traits::owner(detail::list_hook* h) noexcept {
    return reinterpret_cast<context*>(reinterpret_cast<char*>(h) - offsetof(context, m_ready_hook));
}

inline context* context::worker_traits::owner(detail::list_hook* h) noexcept {
    return reinterpret_cast<context*>(reinterpret_cast<char*>(h) -
                                      offsetof(context, m_worker_hook));
}

inline context* context::sleep_traits::owner(detail::tree_hook* h) noexcept {
    return reinterpret_cast<context*>(reinterpret_cast<char*>(h) - offsetof(context, m_sleep_hook));
}

inline context const* context::sleep_traits::owner(detail::tree_hook const* h) noexcept {
    return reinterpret_cast<context const*>(reinterpret_cast<char const*>(h) -
                                            offsetof(context, m_sleep_hook));
}

#pragma GCC diagnostic pop

// The thread's own context: it is never switched to a new stack.
class QUILL_FIBERS_DECL main_context final : public context {
public:
    main_context() noexcept; // the calling thread's
    ~main_context() override;

    // The thread's own code has ended: its fiber-specific values are cleaned
    // up, as a worker's are when it ends.
    void end_of_thread() { cleanup_fss_(); }
};

// The context of the scheduler's dispatch loop, on a stack of its own.
class QUILL_FIBERS_DECL dispatcher_context final : public context {
public:
    dispatcher_context() noexcept; // of the calling thread's scheduler
    ~dispatcher_context() override;
};

} // namespace quill::fibers

#endif
