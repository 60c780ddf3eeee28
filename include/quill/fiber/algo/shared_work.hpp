// One process-wide first-in first-out queue shared by every thread that
// installs this algorithm: a ready fiber runs on whichever of them picks it
// first. Main and dispatcher contexts stay on their threads, in a local queue
// served when the shared one is empty.
#ifndef QUILL_FIBER_ALGO_SHARED_WORK_HPP
#define QUILL_FIBER_ALGO_SHARED_WORK_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/hooks.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace quill::fibers::algo {

// The shared queue's algorithm; install it on every thread of the pool.
class QUILL_FIBERS_DECL shared_work final : public algorithm {
public:
    shared_work() noexcept;
    // `suspend` false: an idle thread polls instead of sleeping.
    explicit shared_work(bool suspend) noexcept;
    ~shared_work() override;

    void awakened(context* ctx) noexcept override;
    context* pick_next() noexcept override;
    bool has_ready_fibers() const noexcept override;
    void suspend_until(time_point const& deadline) override;
    void notify() override;

private:
    static std::deque<context*> rqueue_;
    static std::mutex rqueue_mtx_;

    detail::intrusive_list<context, context::ready_traits> m_local_queue;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
    bool m_flag = false;
    bool m_suspend = false;
    std::uint32_t m_idle_passes = 0; // polling: passes in a row that found nothing
};

} // namespace quill::fibers::algo

#endif
