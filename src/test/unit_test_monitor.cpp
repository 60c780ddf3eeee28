// The framework's execution monitor.
#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/unit_test_monitor.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include "test/framework_state.hpp"
#include "test/isolation/child_request.hpp"

namespace quill::unit_test {

unit_test_monitor_t& unit_test_monitor_t::instance() {
    static unit_test_monitor_t monitor;
    return monitor;
}

// Copies the current parameters into the monitor before each execution, so a changed setting
// applies from the next call. A normal return gives run_ok and an execution_exception is mapped to
// an error level; other exception types are not caught here.
unit_test_monitor_t::error_level
unit_test_monitor_t::execute_and_translate(function<void()> const& func, unsigned long time_limit) {
    using namespace runtime_config;
    // In a death check's process a fault of the statement is its death, for
    // the parent to read, not an error of the case.
    isolation::child_request const* const child = isolation::this_child();
    catch_system_errors =
        get<bool>(qtrt_catch_sys_errors) && (child == nullptr || !child->for_death_check());
    timeout = static_cast<std::uint32_t>(time_limit);
    auto_start_dbg = get<bool>(qtrt_auto_start_dbg);
    use_alt_stack = get<bool>(qtrt_use_alt_stack);
    // Only the inexact-result trap.
    detect_fp_exceptions = get<bool>(qtrt_detect_fp_except) ? 1u : 0u;

    try {
        vexecute(func);
    } catch (execution_exception const& ex) {
        // The exception is reported before the unit is marked as aborted. When unit_of_checks
        // yields null there is no unit to mark, and only the first notification is sent.
        framework::exception_caught(ex);
        if (test_unit const* tu =
                framework::impl::unit_of_checks(framework::impl::framework_state::instance()))
            framework::test_unit_aborted(*tu);
        switch (ex.failure()) {
        case execution_exception::no_error:
            return run_ok;
        case execution_exception::system_failure:
            return run_system_error;
        case execution_exception::execution_timeout:
            return run_timeout;
        case execution_exception::user_fatal_error:
        // Both kinds of fatal error share one level, so callers cannot tell them apart from the
        // return value. Failure codes without a case of their own become run_exception.
        case execution_exception::system_fatal_error:
            return run_fatal;
        default:
            return run_exception;
        }
    }
    return run_ok;
}

} // namespace quill::unit_test
