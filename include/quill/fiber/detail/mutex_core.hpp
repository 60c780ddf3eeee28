// What the four fiber mutexes hold, and the deadline and duration waits the
// two timed ones add. The lock paths working on it live in the library.
#ifndef QUILL_FIBER_DETAIL_MUTEX_CORE_HPP
#define QUILL_FIBER_DETAIL_MUTEX_CORE_HPP

#include <quill/fiber/detail/spinlock_ttas.hpp>
#include <quill/fiber/operations.hpp>
#include <quill/fiber/waker.hpp>

#include <chrono>
#include <cstdint>

namespace quill::fibers {

class context;

namespace detail {

struct mutex_core {
    spinlock_ttas m_wait_lock;
    wait_queue m_waiters;
    context* m_owner = nullptr;
};

struct recursive_mutex_core : mutex_core {
    std::uint64_t m_count = 0;
};

// try_lock_until and try_lock_for of a timed mutex, both through its
// try_lock_until_(steady_clock::time_point).
template <class Mutex>
class timed_lock_waits {
public:
    template <class Clock, class Duration>
    bool try_lock_until(std::chrono::time_point<Clock, Duration> const& deadline) {
        return static_cast<Mutex*>(this)->try_lock_until_(to_steady(deadline));
    }
    template <class Rep, class Period>
    bool try_lock_for(std::chrono::duration<Rep, Period> const& duration) {
        return static_cast<Mutex*>(this)->try_lock_until_(after(duration));
    }
};

} // namespace detail
} // namespace quill::fibers

#endif
