// The default algorithm: one private first-in first-out queue per thread.
#ifndef QUILL_FIBER_ALGO_ROUND_ROBIN_HPP
#define QUILL_FIBER_ALGO_ROUND_ROBIN_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/hooks.hpp>

#include <condition_variable>
#include <mutex>

namespace quill::fibers {
class scheduler;
}

namespace quill::fibers::algo {

// First in, first out, on the thread's own queue; an idle thread sleeps.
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
    // The scheduler's switching path works on the queue directly: without a
    // virtual call, or the prefetch of a context that runs at once anyway.
    friend class quill::fibers::scheduler;
    void push_(context* ctx) noexcept { m_rqueue.push_back(ctx); }
    context* pop_() noexcept { return m_rqueue.pop_front(); }
    context* front_() const noexcept { return m_rqueue.front(); }
    context* replace_front_(context* ctx) noexcept { return m_rqueue.replace_front(ctx); }
    context* pass_front_(context* ctx) noexcept { return m_rqueue.pass_front(ctx); }

    detail::intrusive_fifo<context, context::ready_traits> m_rqueue;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
    bool m_flag = false;
};

} // namespace quill::fibers::algo

#endif
