/*
 * Lets fibers wait for a notification or for each other. Waiters queue in m_waiters under the
 * spinlock m_wait_lock, and the caller's mutex is given up only while that spinlock is held. The
 * barrier builds on this with a mutex, a countdown and a cycle number.
 */
#include <quill/fiber/barrier.hpp>
#include <quill/fiber/condition_variable.hpp>
#include <quill/fiber/exceptions.hpp>

#include <exception>
#include <system_error>

namespace quill::fibers {

namespace {

using lock_type = std::unique_lock<detail::spinlock_ttas>;

void check_owns(std::unique_lock<mutex> const& lt) {
    if (!lt.mutex() || !lt.owns_lock())
        throw std::system_error(std::make_error_code(std::errc::operation_not_permitted));
}

// A wait must return with the mutex held; if that is impossible, the process ends.
void relock(std::unique_lock<mutex>& lt) noexcept {
    try {
        lt.lock();
    } catch (...) {
        std::terminate();
    }
}

} // namespace

condition_variable_any::~condition_variable_any() = default;

void condition_variable_any::notify_one() noexcept {
    lock_type lk(m_wait_lock);
    m_waiters.notify_one();
}

void condition_variable_any::notify_all() noexcept {
    lock_type lk(m_wait_lock);
    m_waiters.notify_all();
}

condition_variable::~condition_variable() = default;

void condition_variable::notify_one() noexcept {
    lock_type lk(m_wait_lock);
    m_waiters.notify_one();
}

void condition_variable::notify_all() noexcept {
    lock_type lk(m_wait_lock);
    m_waiters.notify_all();
}

void condition_variable::wait(std::unique_lock<mutex>& lt) {
    context* active = context::active();
    lock_type lk(m_wait_lock);
    check_owns(lt);
    // Released while m_wait_lock is held: a notifier that takes the mutex
    // after this cannot notify before this fiber is queued.
    lt.unlock();
    // Frees the spinlock only once this fiber is off its stack.
    m_waiters.suspend_and_wait(lk, active);
    relock(lt);
}

std::cv_status
condition_variable::wait_until_(std::unique_lock<mutex>& lt,
                                std::chrono::steady_clock::time_point const& deadline) {
    context* active = context::active();
    lock_type lk(m_wait_lock);
    check_owns(lt);
    lt.unlock();
    bool const notified = m_waiters.suspend_and_wait_until(lk, active, deadline);
    relock(lt);
    return notified ? std::cv_status::no_timeout : std::cv_status::timeout;
}

barrier::barrier(std::size_t count) : m_initial(count), m_current(count) {
    if (count == 0)
        throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                          "quill fiber: zero initial barrier count");
}

bool barrier::wait() {
    std::unique_lock<mutex> lk(m_mtx);
    // Tells this round from the next. With a count of 2 in cycle 5, the first fiber lowers
    // m_current to 1 and sleeps; the second reaches 0, sets cycle 6 and restores 2.
    std::size_t const cycle = m_cycle;
    if (--m_current == 0) {
        ++m_cycle;
        m_current = m_initial;
        // Unlocked first so that woken fibers do not block on the mutex.
        lk.unlock();
        m_cond.notify_all();
        return true;
    }
    // m_current is already reset on waking, so only the cycle shows that the round ended.
    m_cond.wait(lk, [&] { return cycle != m_cycle; });
    return false;
}

} // namespace quill::fibers
