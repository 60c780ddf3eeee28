#include <quill/fiber/context.hpp>
#include <quill/fiber/exceptions.hpp>
#include <quill/fiber/mutex.hpp>
#include <quill/fiber/recursive_mutex.hpp>
#include <quill/fiber/recursive_timed_mutex.hpp>
#include <quill/fiber/timed_mutex.hpp>

#include <chrono>
#include <mutex>
#include <system_error>

namespace quill::fibers {

namespace {

using lock_type = std::unique_lock<detail::spinlock_ttas>;

[[noreturn]] void throw_deadlock() {
    throw lock_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                     "quill fiber: a deadlock is detected");
}

[[noreturn]] void throw_not_owner() {
    throw lock_error(std::make_error_code(std::errc::operation_not_permitted),
                     "quill fiber: no  privilege to perform the operation");
}

// The plain and timed mutexes share these; `m` has wait_lock_, waiters_ and
// owner_.
template <class M>
void plain_lock(M& m, detail::spinlock_ttas& wait_lock, wait_queue& waiters, context*& owner) {
    (void)m;
    context* active = context::active();
    for (;;) {
        lock_type lk(wait_lock);
        if (owner == active)
            throw_deadlock();
        if (!owner) {
            owner = active;
            return;
        }
        waiters.suspend_and_wait(lk, active);
    }
}

bool plain_try_lock(detail::spinlock_ttas& wait_lock, context*& owner) {
    context* active = context::active();
    {
        lock_type lk(wait_lock);
        if (owner == active)
            throw_deadlock();
        if (!owner)
            owner = active;
    }
    active->yield();
    lock_type lk(wait_lock);
    return owner == active;
}

void plain_unlock(detail::spinlock_ttas& wait_lock, wait_queue& waiters, context*& owner) {
    context* active = context::active();
    lock_type lk(wait_lock);
    if (owner != active)
        throw_not_owner();
    owner = nullptr;
    waiters.notify_one();
}

void recursive_lock(detail::spinlock_ttas& wait_lock, wait_queue& waiters, context*& owner,
                    std::uint64_t& count) {
    context* active = context::active();
    for (;;) {
        lock_type lk(wait_lock);
        if (owner == active) {
            ++count;
            return;
        }
        if (!owner) {
            owner = active;
            count = 1;
            return;
        }
        waiters.suspend_and_wait(lk, active);
    }
}

bool recursive_try_lock(detail::spinlock_ttas& wait_lock, context*& owner, std::uint64_t& count) {
    context* active = context::active();
    {
        lock_type lk(wait_lock);
        if (!owner) {
            owner = active;
            count = 1;
        } else if (owner == active) {
            ++count;
        }
    }
    active->yield();
    lock_type lk(wait_lock);
    return owner == active;
}

void recursive_unlock(detail::spinlock_ttas& wait_lock, wait_queue& waiters, context*& owner,
                      std::uint64_t& count) {
    context* active = context::active();
    lock_type lk(wait_lock);
    if (owner != active)
        throw_not_owner();
    if (--count == 0) {
        owner = nullptr;
        waiters.notify_one();
    }
}

bool deadline_passed(std::chrono::steady_clock::time_point const& deadline) {
    return deadline < std::chrono::steady_clock::now();
}

} // namespace

mutex::~mutex() = default;
void mutex::lock() {
    plain_lock(*this, wait_lock_, waiters_, owner_);
}
bool mutex::try_lock() {
    return plain_try_lock(wait_lock_, owner_);
}
void mutex::unlock() {
    plain_unlock(wait_lock_, waiters_, owner_);
}

timed_mutex::~timed_mutex() = default;
void timed_mutex::lock() {
    plain_lock(*this, wait_lock_, waiters_, owner_);
}
bool timed_mutex::try_lock() {
    return plain_try_lock(wait_lock_, owner_);
}
void timed_mutex::unlock() {
    plain_unlock(wait_lock_, waiters_, owner_);
}

bool timed_mutex::try_lock_until_(std::chrono::steady_clock::time_point const& deadline) {
    context* active = context::active();
    for (;;) {
        if (deadline_passed(deadline))
            return false;
        lock_type lk(wait_lock_);
        if (!owner_) {
            owner_ = active;
            return true;
        }
        if (!waiters_.suspend_and_wait_until(lk, active, deadline))
            return false;
    }
}

recursive_mutex::~recursive_mutex() = default;
void recursive_mutex::lock() {
    recursive_lock(wait_lock_, waiters_, owner_, count_);
}
bool recursive_mutex::try_lock() {
    return recursive_try_lock(wait_lock_, owner_, count_);
}
void recursive_mutex::unlock() {
    recursive_unlock(wait_lock_, waiters_, owner_, count_);
}

recursive_timed_mutex::~recursive_timed_mutex() = default;
void recursive_timed_mutex::lock() {
    recursive_lock(wait_lock_, waiters_, owner_, count_);
}
bool recursive_timed_mutex::try_lock() {
    return recursive_try_lock(wait_lock_, owner_, count_);
}
void recursive_timed_mutex::unlock() {
    recursive_unlock(wait_lock_, waiters_, owner_, count_);
}

bool recursive_timed_mutex::try_lock_until_(std::chrono::steady_clock::time_point const& deadline) {
    context* active = context::active();
    for (;;) {
        if (deadline_passed(deadline))
            return false;
        lock_type lk(wait_lock_);
        if (owner_ == active) {
            ++count_;
            return true;
        }
        if (!owner_) {
            owner_ = active;
            count_ = 1;
            return true;
        }
        if (!waiters_.suspend_and_wait_until(lk, active, deadline))
            return false;
    }
}

} // namespace quill::fibers
