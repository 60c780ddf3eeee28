// A mutex for fibers: a fiber that finds it held queues itself and switches
// away, so the thread's other fibers keep running. Usable between fibers of
// different threads. Not recursive: locking it twice is a lock_error.
#ifndef QUILL_FIBER_MUTEX_HPP
#define QUILL_FIBER_MUTEX_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/mutex_core.hpp>

namespace quill::fibers {

class condition_variable;

// A mutex between fibers (of any threads): waiting suspends the fiber only.
class QUILL_FIBERS_DECL mutex {
public:
    mutex() noexcept = default;
    mutex(mutex const&) = delete;
    mutex& operator=(mutex const&) = delete;
    ~mutex();

    // lock_error (resource_deadlock_would_occur) if the caller holds it.
    void lock();
    // Yields once either way; lock_error if the caller holds it.
    bool try_lock();
    // lock_error (operation_not_permitted) if the caller does not hold it.
    void unlock();

private:
    friend class condition_variable;

    detail::mutex_core m_core;
};

} // namespace quill::fibers

#endif
