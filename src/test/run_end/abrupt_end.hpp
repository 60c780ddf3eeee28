// Ending a run that cannot return: a hung case stopped by the watchdog, or a
// process about to die (a fatal signal or unhandled exception, abort(),
// std::terminate, std::exit). What is known is written as the normal end
// would write it: the running unit failed with the reason, every open unit
// finished, the report made and every log document closed.
#ifndef QUILL_SRC_TEST_RUN_END_ABRUPT_END_HPP
#define QUILL_SRC_TEST_RUN_END_ABRUPT_END_HPP

#include <quill/test/execution_monitor.hpp>
#include <quill/test/tree/test_unit.hpp>

#include "execution_monitor/monitor_platform.hpp"

#include <cstdint>
#include <optional>

namespace quill::unit_test::framework::impl {

// Marks the span of a run (start to finish notifications) in which an abrupt
// end writes the documents: the journal of open units is registered, the
// process-ending hooks installed, the watchdog started when some unit has a
// time limit. At most one at a time; inner runs leave the outer one's.
//
// The guard also holds the execution monitor's fault handlers for the run
// (one installation serves every monitored call), installed after the
// process-ending hooks so that what the monitor does not capture goes on to
// them.
class run_end_guard {
public:
    struct monitor_settings {
        bool handlers;      // system errors caught or floating-point traps
        bool handler_stack; // use_alt_stack
    };

    run_end_guard(unit_id root, monitor_settings monitor);
    ~run_end_guard();
    // The run's own end is being written: from here on a dying process
    // leaves the documents as they are. Waits for the end of the process
    // when another thread is ending the run already.
    void closing() noexcept;
    run_end_guard(run_end_guard const&) = delete;
    run_end_guard& operator=(run_end_guard const&) = delete;

private:
    void start(unit_id root);

    bool m_active = false;
    std::optional<::quill::detail::monitor_platform::handler_hold> m_monitor_handlers;
};

// The body of a test case about to run with a time limit (microseconds; 0
// is none): armed for the watchdog for the scope's lifetime.
class hang_watch {
public:
    hang_watch(unit_id tc, std::uint32_t limit_microseconds);
    ~hang_watch();
    hang_watch(hang_watch const&) = delete;
    hang_watch& operator=(hang_watch const&) = delete;

private:
    bool m_armed = false;
};

// Writes the documents of the run in progress as ended by `reason` (static
// storage) in the innermost open unit. True for the one caller that does
// it; false when no run is in progress or another caller got there first.
// Callable from a signal handler, at the risk of what the formatters do.
bool end_run_abruptly(execution_exception::failure_code code, char const* reason) noexcept;

// The exit code of the run as it stands (the result code parameter
// respected), for a process that ends after end_run_abruptly.
int abrupt_end_exit_code() noexcept;

} // namespace quill::unit_test::framework::impl

#endif
