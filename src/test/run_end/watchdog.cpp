/*
 * Keeps a thread asleep until a case is armed, then until its deadline, and calls the handler if
 * the case is still armed. The thread, arm and disarm share the case, its times and the flags
 * under one mutex.
 */
#include "test/run_end/watchdog.hpp"

#include <algorithm>

namespace quill::unit_test::framework::impl {

namespace {

[[noreturn]] void wait_for_the_end() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace

// m_thread is declared last, so the mutex and flags exist before watch uses them.
watchdog::watchdog(hang_handler on_hang) : m_on_hang(on_hang), m_thread([this] { watch(); }) {}

watchdog::~watchdog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::uint32_t watchdog::grace_for(std::uint32_t limit_microseconds) noexcept {
    return std::max<std::uint32_t>(limit_microseconds, 1000000u);
}

void watchdog::arm(unit_id tc, std::uint32_t limit_microseconds) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_case = tc;
        m_limit = limit_microseconds;
        m_start = clock::now();
    }
    m_wake.notify_all();
}

void watchdog::disarm() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_fired) {
        lock.unlock();
        wait_for_the_end();
    }
    // Needs no notification: the thread wakes at the old deadline and finds nothing armed.
    m_armed = false;
}

void watchdog::watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_armed) {
            m_wake.wait(lock);
            continue;
        }
        std::uint32_t const grace = grace_for(m_limit);
        // Summed in 64 bits, as limit plus grace can exceed 32. A limit of 200000 gives a deadline
        // 1.2 seconds after the start.
        clock::time_point const deadline =
            m_start + std::chrono::microseconds(std::uint64_t{m_limit} + grace);
        if (clock::now() < deadline) {
            m_wake.wait_until(lock, deadline);
            continue;
        }
        // Set before unlocking, so a later disarm blocks instead of letting the case finish.
        m_fired = true;
        unit_id const tc = m_case;
        std::uint32_t const limit = m_limit;
        clock::duration const elapsed = clock::now() - m_start;
        lock.unlock();
        m_on_hang(tc, elapsed, limit, grace);
        return;
    }
}

} // namespace quill::unit_test::framework::impl
