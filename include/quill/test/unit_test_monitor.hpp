// The framework's execution monitor: runs test case bodies, fixtures and the
// run's start notifications, reports a failure to the framework and condenses
// the outcome into an error level.
#ifndef QUILL_TEST_UNIT_TEST_MONITOR_HPP
#define QUILL_TEST_UNIT_TEST_MONITOR_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/execution_monitor.hpp>

#include <cstdint>

namespace quill::unit_test {

// The execution monitor that runs the framework's calls, configured from the
// framework's parameters.
class QUILL_TEST_DECL unit_test_monitor_t : public execution_monitor {
public:
    // Best to worst, so that results combine by their minimum.
    enum error_level : std::int32_t {
        run_ok = 0,
        run_aborted = -1,
        run_exception = -2,
        run_system_error = -3,
        run_timeout = -4,
        run_fatal = -5
    };

    static unit_test_monitor_t& instance(); // the framework's monitor

    // Runs func, reports a failure to the framework's observers and returns
    // its level. timeout: microseconds, 0 for none.
    error_level execute_and_translate(function<void()> const& func, unsigned long timeout = 0);

    // Worse than a time-out: the run stops.
    static bool is_critical_error(error_level e) noexcept { return e < run_timeout; }

    unit_test_monitor_t(unit_test_monitor_t const&) = delete;
    unit_test_monitor_t& operator=(unit_test_monitor_t const&) = delete;

private:
    unit_test_monitor_t() = default;
    ~unit_test_monitor_t() = default;
};

} // namespace quill::unit_test

#endif
