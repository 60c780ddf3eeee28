// The unit test monitor: error levels, and what the framework hears of a
// failure.
#include "tree_support.hpp"

#include <quill/test/unit_test_monitor.hpp>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace tree_test;
using std::string;
using monitor = ut::unit_test_monitor_t;
using quill::execution_exception;

namespace {

// Exercises the monitor three ways: a table of bodies passed straight to execute_and_translate,
// whole runs under different command-line arguments, and hardware faults raised inside case
// bodies. Cases are first registered on master() and then executed by finalize_and_run, after
// which the checks read either the event text recorded in env.rec or the fields left in the
// monitor singleton. The fault cases are compiled out under the address sanitizer.
[[noreturn]] void raise(execution_exception::failure_code code) {
    throw execution_exception(code, "raised", execution_exception::location());
}

} // namespace

MINITEST_CASE(failures_become_error_levels_and_reach_the_observers) {
    environment env;
    struct row {
        void (*body)();
        // Counted in microseconds: the last row allows 10000, which is 10 ms, so its 60 ms sleep
        // overruns. Zero sets no limit.
        unsigned long timeout;
        monitor::error_level expected;
        // Observer events joined by '|', or empty when the body returns normally. The level and
        // the report are separate: no_error yields run_ok yet is still reported as an exception,
        // and the unlisted code 7 keeps its number while its level becomes run_exception.
        char const* reported;
    };
    row const rows[] = {
        {[] {}, 0, monitor::run_ok, ""},
        {[] { throw std::runtime_error("x"); }, 0, monitor::run_exception,
         "exception 205|unit_aborted c"},
        {[] { raise(execution_exception::no_error); }, 0, monitor::run_ok,
         "exception 0|unit_aborted c"},
        {[] { raise(execution_exception::user_error); }, 0, monitor::run_exception,
         "exception 200|unit_aborted c"},
        {[] { raise(execution_exception::uncaught_exception); }, 0, monitor::run_exception,
         "exception 205|unit_aborted c"},
        {[] { raise(execution_exception::system_failure); }, 0, monitor::run_system_error,
         "exception 210|unit_aborted c"},
        {[] { raise(execution_exception::execution_timeout); }, 0, monitor::run_timeout,
         "exception 215|unit_aborted c"},
        {[] { raise(execution_exception::user_fatal_error); }, 0, monitor::run_fatal,
         "exception 220|unit_aborted c"},
        {[] { raise(execution_exception::system_fatal_error); }, 0, monitor::run_fatal,
         "exception 225|unit_aborted c"},
        {[] { raise(static_cast<execution_exception::failure_code>(7)); }, 0,
         monitor::run_exception, "exception 7|unit_aborted c"},
        {[] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }, 10000,
         monitor::run_timeout, "exception 215|unit_aborted c"},
    };
    // Inside a body the current unit is the case, as for every monitored call.
    std::vector<string> outcomes;
    tcase(master(), "c", [&] {
        for (row const& r : rows) {
            // Drops the start event of "c" and the events of earlier rows, so the text compared
            // below belongs to this row alone.
            env.rec.reset();
            monitor::error_level const got =
                monitor::instance().execute_and_translate(r.body, r.timeout);
            MINITEST_CHECK_EQUAL(static_cast<int>(got), static_cast<int>(r.expected));
            MINITEST_CHECK_EQUAL(env.rec.text(), string(r.reported));
        }
    });
    finalize_and_run();
    MINITEST_CHECK(monitor::is_critical_error(monitor::run_fatal));
    MINITEST_CHECK(!monitor::is_critical_error(monitor::run_timeout));
}

MINITEST_CASE(every_call_takes_its_settings_from_the_parameters) {
    struct row {
        std::vector<string> args;
        bool catch_system_errors;
        bool auto_start_dbg;
        bool use_alt_stack;
        std::uint32_t detect_fp_exceptions;
    };
    row const rows[] = {
        {{}, true, false, true, 0},
        {{"--catch_system_errors=no", "--use_alt_stack=no"}, false, false, false, 0},
        {{"--auto_start_dbg=yes"}, true, true, true, 0},
        // Only the inexact-result trap, not the whole set.
        {{"--detect_fp_exceptions=yes"}, true, false, true, 1},
    };
    monitor& m = monitor::instance();
    for (row const& r : rows) {
        // Built anew for each row, while the monitor singleton outlives them all. The third row
        // therefore expects catch_system_errors to be true again after the second row turned it
        // off.
        environment env(r.args);
        tcase(master(), "c", [] {});
        // One monitored call, even of an empty body, is enough to copy the parameters into the
        // monitor, so the fields are read after the run.
        finalize_and_run();
        MINITEST_CHECK_EQUAL(m.catch_system_errors, r.catch_system_errors);
        MINITEST_CHECK_EQUAL(m.auto_start_dbg, r.auto_start_dbg);
        MINITEST_CHECK_EQUAL(m.use_alt_stack, r.use_alt_stack);
        MINITEST_CHECK_EQUAL(m.detect_fp_exceptions, r.detect_fp_exceptions);
        MINITEST_CHECK_EQUAL(m.timeout, 0u);
    }
}

// The sanitizers stop at the faulting statement themselves.
#if !defined(__SANITIZE_ADDRESS__)
int volatile zero = 0;
// volatile on the operands and the result keeps the compiler from folding or dropping the
// division, so it happens at run time.
int volatile quotient = 0;
// The pointer itself is volatile, not the int it points to, so its null value has to be loaded at
// run time.
int* volatile null_pointer = nullptr;

MINITEST_CASE(faults_in_a_body_are_system_errors_or_critical) {
    environment env;
    tcase(master(), "divide", [] { quotient = 10 / zero; });
    tcase(master(), "null_write", [] { *null_pointer = 1; });
    finalize_and_run();
    string const text = env.rec.text();
    // No test_aborted stands between unit_aborted and finish here: a system error ends the case
    // but not the run, which goes on to null_write.
    MINITEST_CHECK(text.find("start divide|exception 210|unit_aborted divide|finish divide") !=
                   string::npos);
    // A memory fault is critical: the test is aborted.
    MINITEST_CHECK(text.find("start null_write|exception 225|unit_aborted null_write|"
                             "test_aborted|finish null_write") != string::npos);
}
#endif

MINITEST_MAIN()
