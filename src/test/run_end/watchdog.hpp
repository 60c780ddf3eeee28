// A thread that watches one test case body at a time and calls back when the
// body is still running after its time limit and a grace period (the limit
// again, at least a second).
#ifndef QUILL_SRC_TEST_RUN_END_WATCHDOG_HPP
#define QUILL_SRC_TEST_RUN_END_WATCHDOG_HPP

#include <quill/test/tree/test_unit.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace quill::unit_test::framework::impl {

class watchdog {
public:
    using clock = std::chrono::steady_clock;
    // Called on the watchdog's thread; expected not to return.
    using hang_handler = void (*)(unit_id tc, clock::duration elapsed,
                                  std::uint32_t limit_microseconds,
                                  std::uint32_t grace_microseconds);

    explicit watchdog(hang_handler on_hang);
    ~watchdog();
    watchdog(watchdog const&) = delete;
    watchdog& operator=(watchdog const&) = delete;

    static std::uint32_t grace_for(std::uint32_t limit_microseconds) noexcept;

    void arm(unit_id tc, std::uint32_t limit_microseconds);
    // Once the handler was called the run is being ended on the watchdog's
    // thread: the caller waits for the process to end.
    void disarm();

private:
    void watch();

    hang_handler m_on_hang;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_armed = false;
    bool m_fired = false;
    unit_id m_case = invalid_unit_id;
    std::uint32_t m_limit = 0;
    clock::time_point m_start;
    std::thread m_thread;
};

} // namespace quill::unit_test::framework::impl

#endif
