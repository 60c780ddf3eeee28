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
using detail::mutex_core;
using detail::recursive_mutex_core;

[[noreturn]] void throw_deadlock() {
    throw lock_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                     "quill fiber: a deadlock is detected");
}

[[noreturn]] void throw_not_owner() {
    throw lock_error(std::make_error_code(std::errc::operation_not_permitted),
                     "quill fiber: no  privilege to perform the operation");
}

// What tells the plain mutexes from the recursive ones, for the lock paths
// below. Each is called with the core's m_wait_lock held.

// A plain mutex locked again by its owner would never be released.
void check_relock(mutex_core const& core, context const* active) {
    if (core.m_owner == active)
        throw_deadlock();
}
void check_relock(recursive_mutex_core const&, context const*) noexcept {}

// Takes the mutex for `active` if it is free; true if `active` holds it now.
bool take(mutex_core& core, context* active) noexcept {
    if (core.m_owner)
        return false;
    core.m_owner = active;
    return true;
}
// The recursive one is also taken once more by its owner.
bool take(recursive_mutex_core& core, context* active) noexcept {
    if (core.m_owner == active) {
        ++core.m_count;
        return true;
    }
    if (!take(static_cast<mutex_core&>(core), active))
        return false;
    core.m_count = 1;
    return true;
}

// Drops one hold of the owner; true when that was the last.
bool release_one(mutex_core&) noexcept {
    return true;
}
bool release_one(recursive_mutex_core& core) noexcept {
    return --core.m_count == 0;
}

template <class Core>
void lock_core(Core& core) {
    context* active = context::active();
    for (;;) {
        lock_type lk(core.m_wait_lock);
        check_relock(core, active);
        if (take(core, active))
            return;
        core.m_waiters.suspend_and_wait(lk, active);
    }
}

template <class Core>
bool try_lock_core(Core& core) {
    context* active = context::active();
    {
        lock_type lk(core.m_wait_lock);
        check_relock(core, active);
        take(core, active);
    }
    active->yield();
    lock_type lk(core.m_wait_lock);
    return core.m_owner == active;
}

template <class Core>
void unlock_core(Core& core) {
    context* active = context::active();
    lock_type lk(core.m_wait_lock);
    if (core.m_owner != active)
        throw_not_owner();
    if (release_one(core)) {
        core.m_owner = nullptr;
        core.m_waiters.notify_one();
    }
}

bool deadline_passed(std::chrono::steady_clock::time_point const& deadline) {
    return deadline < std::chrono::steady_clock::now();
}

template <class Core>
bool try_lock_core_until(Core& core, std::chrono::steady_clock::time_point const& deadline) {
    if (deadline_passed(deadline))
        return false;
    context* active = context::active();
    for (;;) {
        // A fiber woken by an unlock takes the mutex even if its deadline
        // has passed meanwhile: giving up would leave the wake-up unused and
        // the next waiter blocked on a free mutex. A mutex held again is
        // handed on by its next unlock.
        lock_type lk(core.m_wait_lock);
        if (take(core, active))
            return true;
        if (deadline_passed(deadline))
            return false;
        if (!core.m_waiters.suspend_and_wait_until(lk, active, deadline))
            return false;
    }
}

} // namespace

mutex::~mutex() = default;
void mutex::lock() {
    lock_core(m_core);
}
bool mutex::try_lock() {
    return try_lock_core(m_core);
}
void mutex::unlock() {
    unlock_core(m_core);
}

timed_mutex::~timed_mutex() = default;
void timed_mutex::lock() {
    lock_core(m_core);
}
bool timed_mutex::try_lock() {
    return try_lock_core(m_core);
}
void timed_mutex::unlock() {
    unlock_core(m_core);
}
bool timed_mutex::try_lock_until_(std::chrono::steady_clock::time_point const& deadline) {
    return try_lock_core_until(m_core, deadline);
}

recursive_mutex::~recursive_mutex() = default;
void recursive_mutex::lock() {
    lock_core(m_core);
}
bool recursive_mutex::try_lock() {
    return try_lock_core(m_core);
}
void recursive_mutex::unlock() {
    unlock_core(m_core);
}

recursive_timed_mutex::~recursive_timed_mutex() = default;
void recursive_timed_mutex::lock() {
    lock_core(m_core);
}
bool recursive_timed_mutex::try_lock() {
    return try_lock_core(m_core);
}
void recursive_timed_mutex::unlock() {
    unlock_core(m_core);
}
bool recursive_timed_mutex::try_lock_until_(std::chrono::steady_clock::time_point const& deadline) {
    return try_lock_core_until(m_core, deadline);
}

} // namespace quill::fibers
