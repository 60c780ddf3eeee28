// A fiber mutex that its owner may lock again; it is released by as many
// unlock() calls.
#ifndef QUILL_FIBER_RECURSIVE_MUTEX_HPP
#define QUILL_FIBER_RECURSIVE_MUTEX_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/mutex_core.hpp>

namespace quill::fibers {

// A mutex its holder may lock again; it is free after as many unlocks.
class QUILL_FIBERS_DECL recursive_mutex {
public:
    recursive_mutex() noexcept = default;
    recursive_mutex(recursive_mutex const&) = delete;
    recursive_mutex& operator=(recursive_mutex const&) = delete;
    ~recursive_mutex();

    void lock();     // waits for the mutex
    bool try_lock(); // takes it if it is free
    void unlock();   // lets it go

private:
    detail::recursive_mutex_core m_core;
};

} // namespace quill::fibers

#endif
