// The default algorithm: one private first-in first-out queue per thread.
#ifndef QUILL_FIBER_ALGO_ROUND_ROBIN_HPP
#define QUILL_FIBER_ALGO_ROUND_ROBIN_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/hooks.hpp>

#include <condition_variable>
#include <mutex>

namespace quill::fibers::algo {

// First in, first out, on the thread's own queue (declared as the ready
// fifo, so that the scheduler's switching paths work on it directly); an
// idle thread sleeps.
class QUILL_FIBERS_DECL round_robin final : public algorithm {
public:
    round_robin() noexcept;
    ~round_robin() override;

    void awakened(context* ctx) noexcept override;
    context* pick_next() noexcept override;
    bool has_ready_fibers() const noexcept override;
    void suspend_until(time_point const& deadline) override;
    void notify() override;

private:
    detail::intrusive_fifo<context, context::ready_traits> m_rqueue;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
    bool m_flag = false;
};

} // namespace quill::fibers::algo

#endif
