// run_next's order on every thread of a pool, with stealing: a fiber that the
// running fiber launches or wakes runs next on the same thread (most recent
// first), so each thread walks a tree of fibers depth first and few of them
// are alive at a time; a thread that runs out of work takes the oldest
// fiber of a randomly chosen other thread (for a tree: the one nearest the
// root, the largest piece of work), before it runs its own main or
// dispatcher context again. This is the order Go's scheduler gives
// goroutines. Fibers that yield go to the back, the end thieves take from;
// after 64 runs from the front (or stolen) in a row the thread's main and
// dispatcher contexts and then the back get a turn.
//
// Choose it for many short fibers on several threads (fork-join work,
// request handlers); work_stealing walks each thread's share breadth first,
// which keeps far more fibers, and their stacks, alive. Any number of
// threads may install it, at any time (up to 1024 instances per process);
// a thread steals from every other thread that has installed it.
#ifndef QUILL_FIBER_ALGO_RUN_NEXT_STEALING_HPP
#define QUILL_FIBER_ALGO_RUN_NEXT_STEALING_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/hooks.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quill::fibers::algo {

// Runs the fibers made ready by the running fiber first; idle threads steal.
class QUILL_FIBERS_DECL run_next_stealing final : public algorithm {
public:
    // `suspend`: an idle thread sleeps until one of its own fibers is woken
    // (false: it keeps looking for work to steal).
    explicit run_next_stealing(bool suspend = false);
    ~run_next_stealing() override;

    void awakened(context* ctx) noexcept override;
    context* pick_next() noexcept override;
    bool has_ready_fibers() const noexcept override;
    void suspend_until(time_point const& deadline) override;
    void notify() override;

private:
    static constexpr std::uint32_t front_streak_limit = 64;

    context* take_(bool from_front) noexcept;
    context* steal_() noexcept;

    // Fibers that may move: front made ready by the running fiber (most
    // recent first), back yielded or oldest. Thieves take from the back.
    mutable detail::spinlock_ttas m_lock;
    detail::intrusive_list<context, context::ready_traits> m_ready;
    // The main and dispatcher contexts, which never leave this thread.
    detail::intrusive_list<context, context::ready_traits> m_bound;
    std::atomic<std::uint32_t> m_size{0}; // of m_ready, read by thieves without the lock
    std::uint32_t m_streak = 0;
    std::uint32_t m_slot = 0;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
    bool m_flag = false;
    bool m_suspend;
    std::uint32_t m_idle_passes = 0; // polling: passes in a row that found nothing
};

} // namespace quill::fibers::algo

#endif
