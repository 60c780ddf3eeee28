// A recursive fiber mutex that can also be waited for until a deadline.
#ifndef QUILL_FIBER_RECURSIVE_TIMED_MUTEX_HPP
#define QUILL_FIBER_RECURSIVE_TIMED_MUTEX_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>
#include <quill/fiber/operations.hpp>
#include <quill/fiber/waker.hpp>

#include <chrono>
#include <cstdint>

namespace quill::fibers {

class context;

class QUILL_FIBERS_DECL recursive_timed_mutex {
public:
    recursive_timed_mutex() noexcept = default;
    recursive_timed_mutex(recursive_timed_mutex const&) = delete;
    recursive_timed_mutex& operator=(recursive_timed_mutex const&) = delete;
    ~recursive_timed_mutex();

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
    std::uint64_t count_ = 0;
};

} // namespace quill::fibers

#endif
