// How an algorithm's thread sleeps while nothing is ready, until a deadline
// or a notification.
#ifndef QUILL_SRC_FIBER_DETAIL_IDLE_WAIT_HPP
#define QUILL_SRC_FIBER_DETAIL_IDLE_WAIT_HPP

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quill::fibers::detail {

inline void idle_wait_until(std::mutex& mtx, std::condition_variable& cnd, bool& flag,
                            std::chrono::steady_clock::time_point const& deadline) {
    std::unique_lock<std::mutex> lk(mtx);
    if (deadline == std::chrono::steady_clock::time_point::max())
        cnd.wait(lk, [&flag] { return flag; });
    else
        cnd.wait_until(lk, deadline, [&flag] { return flag; });
    flag = false;
}

inline void idle_notify(std::mutex& mtx, std::condition_variable& cnd, bool& flag) {
    {
        std::lock_guard<std::mutex> lk(mtx);
        flag = true;
    }
    cnd.notify_all();
}

} // namespace quill::fibers::detail

#endif
