// A fiber mutex that can also be waited for until a deadline or for a while.
#ifndef QUILL_FIBER_TIMED_MUTEX_HPP
#define QUILL_FIBER_TIMED_MUTEX_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>
#include <quill/fiber/operations.hpp>
#include <quill/fiber/waker.hpp>

#include <chrono>

namespace quill::fibers {

class context;

class QUILL_FIBERS_DECL timed_mutex {
public:
    timed_mutex() noexcept = default;
    timed_mutex(timed_mutex const&) = delete;
    timed_mutex& operator=(timed_mutex const&) = delete;
    ~timed_mutex();

    void lock();
    bool try_lock();
    void unlock();

    template <class Clock, class Duration>
    bool try_lock_until(std::chrono::time_point<Clock, Duration> const& deadline) {
        return try_lock_until_(detail::to_steady(deadline));
    }
    template <class Rep, class Period>
    bool try_lock_for(std::chrono::duration<Rep, Period> const& duration) {
        return try_lock_until_(detail::after(duration));
    }

private:
    bool try_lock_until_(std::chrono::steady_clock::time_point const& deadline);

    detail::spinlock_ttas wait_lock_;
    wait_queue waiters_;
    context* owner_ = nullptr;
};

} // namespace quill::fibers

#endif
