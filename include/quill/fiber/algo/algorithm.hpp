// The scheduling algorithm of a thread: it keeps the ready fibers, picks the
// next one to run and puts the thread to sleep while none is ready.
#ifndef QUILL_FIBER_ALGO_ALGORITHM_HPP
#define QUILL_FIBER_ALGO_ALGORITHM_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/hooks.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace quill::fibers {

class fiber_properties;

namespace algo {

// A thread's scheduling policy: it keeps the ready fibers and picks the next
// one to run. Derive from it for a policy of your own and install it with
// use_scheduling_algorithm.
class QUILL_FIBERS_DECL algorithm {
public:
    using time_point = std::chrono::steady_clock::time_point; // deadlines

    algorithm() noexcept = default;
    algorithm(algorithm const&) = delete;
    algorithm& operator=(algorithm const&) = delete;
    virtual ~algorithm();

    // `ctx` has become ready.
    virtual void awakened(context* ctx) noexcept = 0;
    // Removes and returns the next context to run, or null.
    virtual context* pick_next() noexcept = 0;
    virtual bool has_ready_fibers() const noexcept = 0; // whether pick_next would give one
    // Nothing is ready: the thread may sleep until `deadline` (the largest
    // time point: no deadline) or until notify().
    virtual void suspend_until(time_point const& deadline) = 0;
    // Wakes a thread sleeping in suspend_until; callable from any thread.
    virtual void notify() = 0;

    // What an algorithm promises the scheduler, so that it may take a
    // shorter way. Declared by the algorithm's constructor; the scheduler
    // reads it once, when the algorithm is installed.
    enum capability : std::uint32_t {
        // The ready queue is this thread's alone: awakened() and pick_next()
        // are called on the algorithm's own thread only, and a context it
        // holds runs on no other. The scheduler may then put a yielding
        // fiber back into the queue before it has left its stack and switch
        // straight to the next one, and let a yield pass the dispatcher
        // while a pass of its loop would find nothing to do, in the order
        // the general path would give (round_robin, run_next).
        private_ready_queue = 1
    };
    // The capabilities declared.
    std::uint32_t capabilities() const noexcept { return m_capabilities; }

    // A ready queue that is a first-in first-out list of the thread's own.
    using ready_fifo = detail::intrusive_fifo<context, context::ready_traits>;
    // The queue declared with declare_ready_fifo, or null.
    ready_fifo* declared_ready_fifo() const noexcept { return m_ready_fifo; }

    // The scheduler holds its algorithm by an intrusive reference count.
    friend void intrusive_ptr_add_ref(algorithm* a) noexcept {
        a->m_use_count.fetch_add(1, std::memory_order_relaxed);
    }
    friend void intrusive_ptr_release(algorithm* a) noexcept {
        if (a->m_use_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete a;
    }

protected:
    // Declares `caps` (capability values or-ed together).
    void declare(std::uint32_t caps) noexcept { m_capabilities |= caps; }
    // Declares private_ready_queue, and that the ready queue is `queue`:
    // awakened() is queue.push_back() and pick_next() queue.pop_front()
    // (perhaps with a prefetch). The scheduler then works on the queue
    // itself on its switching paths, without calling the algorithm.
    void declare_ready_fifo(ready_fifo& queue) noexcept {
        declare(private_ready_queue);
        m_ready_fifo = &queue;
    }

private:
    std::atomic<std::uint64_t> m_use_count{0};
    std::uint32_t m_capabilities = 0;
    ready_fifo* m_ready_fifo = nullptr;
};

// An algorithm that reads per-fiber properties.
class QUILL_FIBERS_DECL algorithm_with_properties_base : public algorithm {
public:
    // A ready fiber's properties changed.
    virtual void properties_changed(context* ctx, fiber_properties* props) noexcept = 0;

    // The properties a fiber's context holds (null: none yet), and giving it
    // some (the context owns them).
    static fiber_properties* get_properties(context* ctx) noexcept;
    static void set_properties(context* ctx, fiber_properties* props) noexcept;
};

} // namespace algo
} // namespace quill::fibers

#endif
