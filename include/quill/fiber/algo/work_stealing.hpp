// One ready queue per thread; a thread that runs out of work steals the oldest
// fiber of a randomly chosen other thread. All `thread_count` threads must
// construct their instance: construction returns once all of them exist.
#ifndef QUILL_FIBER_ALGO_WORK_STEALING_HPP
#define QUILL_FIBER_ALGO_WORK_STEALING_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/intrusive_ptr.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quill::fibers::algo {

// Per-thread queues with stealing; install it on exactly `thread_count` threads.
class QUILL_FIBERS_DECL work_stealing final : public algorithm {
public:
    // Throws fiber_error (invalid_argument) for a zero `thread_count` and for
    // more instances than the first one's `thread_count` over the process.
    work_stealing(std::uint32_t thread_count, bool suspend = false);
    ~work_stealing() override;

    void awakened(context* ctx) noexcept override;
    context* pick_next() noexcept override;
    bool has_ready_fibers() const noexcept override;
    void suspend_until(time_point const& deadline) override;
    void notify() override;

    // Takes the oldest ready fiber unless it must stay on this thread.
    virtual context* steal() noexcept;

    // Sizes the table of instances, once per process (called by the first
    // constructor).
    static void init_(std::uint32_t thread_count,
                      std::vector<detail::intrusive_ptr<work_stealing>>& schedulers);

private:
    // A growable ring of ready contexts, guarded by its own lock because other
    // threads steal from it.
    class ready_ring {
    public:
        ready_ring();
        ready_ring(ready_ring const&) = delete;
        ready_ring& operator=(ready_ring const&) = delete;
        ~ready_ring();

        void push(context* ctx);
        context* pop() noexcept;
        context* steal() noexcept;
        bool empty() const noexcept;

    private:
        bool empty_() const noexcept { return m_cidx == m_pidx; }
        bool full_() const noexcept { return (m_pidx + 1) % m_capacity == m_cidx; }
        void grow_();
        context* take_front_() noexcept; // the lock held, the ring not empty

        mutable detail::spinlock_ttas m_lock;
        // Entries, and those of them that may move to another thread,
        // written under the lock; read without it, so that the owner passes
        // an empty ring and thieves pass one with nothing to steal without
        // taking its lock.
        std::atomic<std::size_t> m_size{0};
        std::atomic<std::size_t> m_stealable{0};
        std::size_t m_pidx = 0;
        std::size_t m_cidx = 0;
        std::size_t m_capacity = 4096;
        context** m_slots;
    };

    static std::atomic<std::uint32_t> counter_;
    static std::vector<detail::intrusive_ptr<work_stealing>> schedulers_;

    std::uint32_t m_id;
    std::uint32_t m_thread_count;
    ready_ring m_rqueue;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
    bool m_flag = false;
    bool m_suspend;
    std::uint32_t m_idle_passes = 0; // polling: passes in a row that found nothing
};

} // namespace quill::fibers::algo

#endif
