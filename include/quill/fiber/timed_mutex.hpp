// A fiber mutex that can also be waited for until a deadline or for a while.
#ifndef QUILL_FIBER_TIMED_MUTEX_HPP
#define QUILL_FIBER_TIMED_MUTEX_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/mutex_core.hpp>

namespace quill::fibers {

// A mutex whose waits may end at a deadline (try_lock_for, try_lock_until).
class QUILL_FIBERS_DECL timed_mutex : public detail::timed_lock_waits<timed_mutex> {
public:
    timed_mutex() noexcept = default;
    timed_mutex(timed_mutex const&) = delete;
    timed_mutex& operator=(timed_mutex const&) = delete;
    ~timed_mutex();

    void lock();     // waits for the mutex
    bool try_lock(); // takes it if it is free
    void unlock();   // lets it go

private:
    friend class detail::timed_lock_waits<timed_mutex>;

    bool try_lock_until_(std::chrono::steady_clock::time_point const& deadline);

    detail::mutex_core m_core;
};

} // namespace quill::fibers

#endif
