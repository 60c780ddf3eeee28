// Condition variables for fibers. condition_variable works with
// std::unique_lock<quill::fibers::mutex>; condition_variable_any with any
// lockable. A waiter releases the lock only once it is queued, so a
// notification sent after the lock is released is never missed. Waits may
// return spuriously: use the predicate forms or loop.
#ifndef QUILL_FIBER_CONDITION_VARIABLE_HPP
#define QUILL_FIBER_CONDITION_VARIABLE_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/spinlock_ttas.hpp>
#include <quill/fiber/mutex.hpp>
#include <quill/fiber/operations.hpp>
#include <quill/fiber/waker.hpp>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>

namespace quill::fibers {

// A condition variable for any lockable type; waiting suspends the fiber only.
class QUILL_FIBERS_DECL condition_variable_any {
public:
    condition_variable_any() noexcept = default;
    condition_variable_any(condition_variable_any const&) = delete;
    condition_variable_any& operator=(condition_variable_any const&) = delete;
    ~condition_variable_any();

    // Wakes one waiting fiber, or all of them.
    void notify_one() noexcept;
    void notify_all() noexcept;

    // Unlocks `lt`, waits for a notification, locks `lt` again; the second
    // form waits until `pred()` holds.
    template <class LockType>
    void wait(LockType& lt) {
        context* active = context::active();
        std::unique_lock<detail::spinlock_ttas> lk(m_wait_lock);
        lt.unlock();
        m_waiters.suspend_and_wait(lk, active);
        relock_(lt);
    }
    template <class LockType, class Pred>
    void wait(LockType& lt, Pred pred) {
        while (!pred())
            wait(lt);
    }

    // The same with a deadline: timeout when it passed first. The predicate
    // forms return the predicate's last value.
    template <class LockType, class Clock, class Duration>
    std::cv_status wait_until(LockType& lt,
                              std::chrono::time_point<Clock, Duration> const& deadline) {
        auto const steady_deadline = detail::to_steady(deadline);
        context* active = context::active();
        std::unique_lock<detail::spinlock_ttas> lk(m_wait_lock);
        lt.unlock();
        bool const notified = m_waiters.suspend_and_wait_until(lk, active, steady_deadline);
        relock_(lt);
        return notified ? std::cv_status::no_timeout : std::cv_status::timeout;
    }
    template <class LockType, class Clock, class Duration, class Pred>
    bool wait_until(LockType& lt, std::chrono::time_point<Clock, Duration> const& deadline,
                    Pred pred) {
        while (!pred())
            if (wait_until(lt, deadline) == std::cv_status::timeout)
                return pred();
        return true;
    }
    // The same with a duration from now.
    template <class LockType, class Rep, class Period>
    std::cv_status wait_for(LockType& lt, std::chrono::duration<Rep, Period> const& duration) {
        return wait_until(lt, detail::after(duration));
    }
    template <class LockType, class Rep, class Period, class Pred>
    bool wait_for(LockType& lt, std::chrono::duration<Rep, Period> const& duration, Pred pred) {
        return wait_until(lt, detail::after(duration), std::move(pred));
    }

private:
    template <class LockType>
    static void relock_(LockType& lt) noexcept {
        // A waiter that cannot get its lock back cannot keep its promise.
        try {
            lt.lock();
        } catch (...) {
            std::terminate();
        }
    }

    detail::spinlock_ttas m_wait_lock;
    wait_queue m_waiters;
};

// A condition variable for std::unique_lock<fibers::mutex>; waiting suspends
// the fiber only. Fibers of any thread may wait and notify.
class QUILL_FIBERS_DECL condition_variable {
public:
    condition_variable() noexcept = default;
    condition_variable(condition_variable const&) = delete;
    condition_variable& operator=(condition_variable const&) = delete;
    ~condition_variable();

    // Wakes one waiting fiber, or all of them.
    void notify_one() noexcept;
    void notify_all() noexcept;

    // Unlocks `lt`, waits for a notification, locks `lt` again; the second
    // form waits until `pred()` holds. std::system_error
    // (operation_not_permitted) if `lt` does not hold its mutex.
    void wait(std::unique_lock<mutex>& lt);
    template <class Pred>
    void wait(std::unique_lock<mutex>& lt, Pred pred) {
        while (!pred())
            wait(lt);
    }

    // The same with a deadline: timeout when it passed first. The predicate
    // forms return the predicate's last value.
    template <class Clock, class Duration>
    std::cv_status wait_until(std::unique_lock<mutex>& lt,
                              std::chrono::time_point<Clock, Duration> const& deadline) {
        return wait_until_(lt, detail::to_steady(deadline));
    }
    template <class Clock, class Duration, class Pred>
    bool wait_until(std::unique_lock<mutex>& lt,
                    std::chrono::time_point<Clock, Duration> const& deadline, Pred pred) {
        auto const steady_deadline = detail::to_steady(deadline);
        while (!pred())
            if (wait_until_(lt, steady_deadline) == std::cv_status::timeout)
                return pred();
        return true;
    }
    // The same with a duration from now.
    template <class Rep, class Period>
    std::cv_status wait_for(std::unique_lock<mutex>& lt,
                            std::chrono::duration<Rep, Period> const& duration) {
        return wait_until_(lt, detail::after(duration));
    }
    template <class Rep, class Period, class Pred>
    bool wait_for(std::unique_lock<mutex>& lt, std::chrono::duration<Rep, Period> const& duration,
                  Pred pred) {
        return wait_until(lt, detail::after(duration), std::move(pred));
    }

private:
    std::cv_status wait_until_(std::unique_lock<mutex>& lt,
                               std::chrono::steady_clock::time_point const& deadline);

    detail::spinlock_ttas m_wait_lock;
    wait_queue m_waiters;
};

} // namespace quill::fibers

#endif
