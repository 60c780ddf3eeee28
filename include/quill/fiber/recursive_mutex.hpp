// A fiber mutex that its owner may lock again; it is released by as many
// unlock() calls.
#ifndef QUILL_FIBER_RECURSIVE_MUTEX_HPP
#define QUILL_FIBER_RECURSIVE_MUTEX_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>
#include <quill/fiber/waker.hpp>

#include <cstdint>

namespace quill::fibers {

class context;

class QUILL_FIBERS_DECL recursive_mutex {
public:
    recursive_mutex() noexcept = default;
    recursive_mutex(recursive_mutex const&) = delete;
    recursive_mutex& operator=(recursive_mutex const&) = delete;
    ~recursive_mutex();

    void lock();
    bool try_lock();
    void unlock();

private:
    detail::spinlock_ttas wait_lock_;
    wait_queue waiters_;
    context* owner_ = nullptr;
    std::uint64_t count_ = 0;
};

} // namespace quill::fibers

#endif
