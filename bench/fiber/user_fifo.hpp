// A program's own first-in first-out algorithm for the yield benchmarks.
#ifndef QUILL_BENCH_FIBER_USER_FIFO_HPP
#define QUILL_BENCH_FIBER_USER_FIFO_HPP

#include <quill/fiber.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>

namespace bench {

namespace qf = quill::fibers;

// A program's own first-in first-out algorithm, as a user would write it,
// declaring that its ready queue is its thread's alone: with a list of its
// own through the contexts' ready hooks (`Declared` false), or with the
// library's fifo declared as the ready queue.
template <bool Declared>
class user_fifo final : public qf::algo::algorithm {
public:
    user_fifo() noexcept {
        if constexpr (Declared)
            declare_ready_fifo(m_queue);
        else
            declare(private_ready_queue);
    }
    void awakened(qf::context* ctx) noexcept override { m_queue.push_back(ctx); }
    qf::context* pick_next() noexcept override { return m_queue.pop_front(); }
    bool has_ready_fibers() const noexcept override { return !m_queue.empty(); }
    void suspend_until(time_point const& deadline) override {
        std::unique_lock<std::mutex> lk(m_mtx);
        if (deadline == time_point::max())
            m_cnd.wait(lk, [this] { return m_flag; });
        else
            m_cnd.wait_until(lk, deadline, [this] { return m_flag; });
        m_flag = false;
    }
    void notify() override {
        {
            std::lock_guard<std::mutex> lk(m_mtx);
            m_flag = true;
        }
        m_cnd.notify_all();
    }

private:
    std::conditional_t<Declared, ready_fifo,
                       qf::detail::intrusive_list<qf::context, qf::context::ready_traits>>
        m_queue;
    std::mutex m_mtx;
    std::condition_variable m_cnd;
    bool m_flag = false;
};

// Runs `body` on a thread of its own whose algorithm is Algo.
template <class Algo, class Body>
void on_thread_with(Body&& body) {
    std::thread([&body] {
        qf::use_scheduling_algorithm<Algo>();
        body();
    }).join();
}

} // namespace bench

#endif
