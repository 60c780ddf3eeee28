// A recursive fiber mutex that can also be waited for until a deadline.
#ifndef QUILL_FIBER_RECURSIVE_TIMED_MUTEX_HPP
#define QUILL_FIBER_RECURSIVE_TIMED_MUTEX_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/mutex_core.hpp>

namespace quill::fibers {

// A recursive mutex with try_lock_for and try_lock_until.
class QUILL_FIBERS_DECL recursive_timed_mutex
    : public detail::timed_lock_waits<recursive_timed_mutex> {
public:
    recursive_timed_mutex() noexcept = default;
    recursive_timed_mutex(recursive_timed_mutex const&) = delete;
    recursive_timed_mutex& operator=(recursive_timed_mutex const&) = delete;
    ~recursive_timed_mutex();

    void lock();     // waits for the mutex
    bool try_lock(); // takes it if it is free
    void unlock();   // lets it go

private:
    friend class detail::timed_lock_waits<recursive_timed_mutex>;

    bool try_lock_until_(std::chrono::steady_clock::time_point const& deadline);

    detail::recursive_mutex_core m_core;
};

} // namespace quill::fibers

#endif
