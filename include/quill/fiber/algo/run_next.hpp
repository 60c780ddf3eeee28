// An algorithm for many short fibers on one thread: a fiber that the running
// fiber makes ready (launches with launch::queued, or wakes) runs next, the
// most recent first, as Go's scheduler runs a new goroutine next. A tree of
// fibers is then walked depth first, so few of them are alive at a time and
// their stacks come back to the pool while it is walked (round_robin walks
// it breadth first: every fiber of the tree is alive at its peak). Fibers
// that yield, and the thread's main and dispatcher contexts, go to the back
// of a first-in first-out queue; after 64 runs from the front in a row the
// back gets a turn, so a chain of fibers that keep waking each other cannot
// starve the others.
//
// Choose it for fork-join work and fibers that wake each other (pipelines,
// request handlers); keep round_robin when fibers must run in the order
// they became ready.
#ifndef QUILL_FIBER_ALGO_RUN_NEXT_HPP
#define QUILL_FIBER_ALGO_RUN_NEXT_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/hooks.hpp>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quill::fibers::algo {

// Runs the fibers made ready by the running fiber first, most recent first.
class QUILL_FIBERS_DECL run_next final : public algorithm {
public:
    run_next() noexcept;
    ~run_next() override;

    void awakened(context* ctx) noexcept override;
    context* pick_next() noexcept override;
    bool has_ready_fibers() const noexcept override;
    void suspend_until(time_point const& deadline) override;
    void notify() override;

private:
    static constexpr std::uint32_t front_streak_limit = 64;

    // Made ready by the running fiber, most recent first.
    detail::intrusive_list<context, context::ready_traits> m_next;
    // Yielded, thread-bound, or made ready by a switch.
    detail::intrusive_list<context, context::ready_traits> m_back;
    std::uint32_t m_streak = 0;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
    bool m_flag = false;
};

} // namespace quill::fibers::algo

#endif
