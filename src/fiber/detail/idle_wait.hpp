// How an algorithm's thread sleeps while nothing is ready, until a deadline
// or a notification.
#ifndef QUILL_SRC_FIBER_DETAIL_IDLE_WAIT_HPP
#define QUILL_SRC_FIBER_DETAIL_IDLE_WAIT_HPP

#include "fiber/detail/cpu_relax.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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

// How a polling thread passes the time while nothing is ready: for a few
// passes in a row it only spins (work that arrives meanwhile is taken at
// once), then it gives up its time slice on each pass. With more polling
// threads than processors, a thread that never gave it up would keep the
// ones that have work waiting for the scheduler's next tick, on every hand
// over of work between threads. `idle_passes` counts the passes in a row
// that found nothing; the algorithm zeroes it when it hands out a fiber.
inline void idle_poll(std::uint32_t& idle_passes) noexcept {
    constexpr std::uint32_t spinning_passes = 64;
    if (idle_passes < spinning_passes) {
        ++idle_passes;
        cpu_relax();
    } else {
        std::this_thread::yield();
    }
}

} // namespace quill::fibers::detail

#endif
