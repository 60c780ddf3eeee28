/*
 * Runs a callable and translates exceptions, captured faults and exceeded time limits into
 * execution_exception. execute() prepares the floating-point state and holds the catch clauses,
 * while catch_signals() runs the body under the platform's guard. The body travels as a
 * monitored_call behind a void pointer; a fault reaches a system_signal_exception through
 * filter_fault and is thrown once the guard has returned. An execution_aborted ends the call
 * normally with 0.
 */
#include <quill/test/debug.hpp>
#include <quill/test/execution_monitor.hpp>

#include "execution_monitor/debug_platform.hpp"
#include "execution_monitor/failure_report.hpp"
#include "execution_monitor/fp_control_state.hpp"
#include "execution_monitor/monitor_platform.hpp"
#include "execution_monitor/system_signal_exception.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace quill {

namespace {

using failure = execution_exception;

// Floating-point traps of one call: exactly the requested set while it lives,
// the caller's set again afterwards.
class fp_trap_guard {
public:
    // Disabling every trap first both yields the caller's set and clears it, so the enable that
    // follows leaves exactly the requested traps. After fpe::invalid_state nothing is enabled.
    explicit fp_trap_guard(unsigned requested) noexcept
        : m_requested(requested), m_previous(fpe::disable(fpe::all_traps)) {
        if (m_requested != 0 && m_previous != fpe::invalid_state)
            fpe::enable(m_requested);
    }
    // Enabling only adds traps, so the requested ones must go first: with A set by the caller and
    // B requested, the thread ends with A, not with A and B.
    ~fp_trap_guard() {
        if (m_requested != 0)
            fpe::disable(m_requested);
        if (m_previous != fpe::invalid_state)
            fpe::enable(m_previous);
    }
    fp_trap_guard(fp_trap_guard const&) = delete;
    fp_trap_guard& operator=(fp_trap_guard const&) = delete;

private:
    unsigned m_requested;
    unsigned m_previous;
};

// A standard exception: its dynamic type's name and what(), located where its
// quill::exception part (if it has one) says it was thrown.
[[noreturn]] void report_standard_exception(std::exception const& ex) {
    quill::exception const* origin = nullptr;
    // The rethrow lets a catch clause look for a quill::exception part in the current exception.
    // This must therefore run inside a handler; with no exception being handled, the rethrow would
    // terminate the program.
    try {
        throw;
    } catch (quill::exception const& qe) {
        origin = &qe;
    } catch (...) {
    }
    char const* what = ex.what();
    detail::raise_failure(failure::uncaught_exception, origin, "%s: %s",
                          detail::type_name(typeid(ex)).c_str(), what ? what : "(null)");
}

// Bundles input and output because guarded_call hands its body a single pointer. The result stays
// 0 unless the body returns.
struct monitored_call {
    function<int()> const* body;
    detail::translator_holder_base* translators;
    int result;
};

void run_monitored_call(void* p) {
    auto& call = *static_cast<monitored_call*>(p);
    call.result = call.translators ? call.translators->invoke(*call.body) : (*call.body)();
}

// Restores the type of the context pointer, which catch_signals() sets to its own signal object.
// On POSIX this runs inside the signal handler, so only async-signal-safe work belongs here.
detail::monitor_platform::fault_action
filter_fault(detail::monitor_platform::fault_info const& fault, void* context) {
    return static_cast<detail::system_signal_exception*>(context)->filter(fault);
}

} // namespace

// errno is taken at construction, so any call made between the failure and this point could
// replace the value.
system_error::system_error(char const* failed_expression) noexcept
    : m_errno(errno), m_failed_expression(failed_expression) {}

execution_monitor::execution_monitor() = default;
execution_monitor::~execution_monitor() = default;

// Returns the body's result. Finding a debugger clears the member catch_system_errors itself, so
// it stays off for later calls on this monitor too.
int execution_monitor::execute(function<int()> const& F) {
    // Once off, asking again could change nothing.
    if (catch_system_errors && debug::platform::monitor_under_debugger())
        catch_system_errors = false;

    // Destroyed after the trap guard: the caller's whole control state is back last.
    detail::fp_control_state const fp_state;
    fp_trap_guard traps(detect_fp_exceptions);
    try {
        return catch_signals(F);
    } catch (char const* ex) {
        detail::raise_failure(failure::uncaught_exception, nullptr, "C string: %s",
                              ex ? ex : "(null)");
    } catch (std::string const& ex) {
        detail::raise_failure(failure::uncaught_exception, nullptr, "std::string: %s", ex.c_str());
    } catch (quill::exception const& ex) {
        // This clause precedes the standard ones, so an exception with both bases gets the full
        // description. The text is passed as an argument to "%s", so percent signs in it are not
        // read as conversions.
        detail::raise_failure(failure::uncaught_exception, &ex, "%s",
                              detail::describe_exception(&ex, nullptr, true, true).c_str());
    } catch (std::bad_alloc const& ex) {
        // Clauses are tried in order, so derived classes must stand before logic_error,
        // runtime_error and std::exception. The report names the dynamic type:
        // std::out_of_range("index") reads "std::out_of_range: index" where names are demangled.
        report_standard_exception(ex);
    } catch (std::bad_cast const& ex) {
        report_standard_exception(ex);
    } catch (std::bad_typeid const& ex) {
        report_standard_exception(ex);
    } catch (std::bad_exception const& ex) {
        report_standard_exception(ex);
    } catch (std::domain_error const& ex) {
        report_standard_exception(ex);
    } catch (std::invalid_argument const& ex) {
        report_standard_exception(ex);
    } catch (std::length_error const& ex) {
        report_standard_exception(ex);
    } catch (std::out_of_range const& ex) {
        report_standard_exception(ex);
    } catch (std::range_error const& ex) {
        report_standard_exception(ex);
    } catch (std::overflow_error const& ex) {
        report_standard_exception(ex);
    } catch (std::underflow_error const& ex) {
        report_standard_exception(ex);
    } catch (std::logic_error const& ex) {
        report_standard_exception(ex);
    } catch (std::runtime_error const& ex) {
        report_standard_exception(ex);
    } catch (std::exception const& ex) {
        report_standard_exception(ex);
    } catch (system_error const& ex) {
        detail::raise_failure(failure::uncaught_exception, nullptr,
                              "system_error produced by: %s: %s",
                              ex.failed_expression() ? ex.failed_expression() : "(null)",
                              std::strerror(static_cast<int>(ex.error_number())));
    } catch (detail::system_signal_exception const& ex) {
        ex.report();
    } catch (execution_aborted const&) {
        return 0;
    } catch (execution_exception const&) {
        // Already a finished failure, for example from a nested execute(); without this clause,
        // catch (...) would relabel it as an unknown type.
        throw;
    } catch (...) {
        detail::raise_failure(failure::uncaught_exception, nullptr, "unknown type");
    }
}

// Capturing F by reference is enough, since execute() is done with the body before it returns.
void execution_monitor::vexecute(function<void()> const& F) {
    execute([&F]() -> int {
        F();
        return 0;
    });
}

// The holder that erase returns becomes the new head of the chain; without translators the call
// does nothing.
void execution_monitor::erase_exception_translator(cstring tag) {
    if (m_translators)
        m_translators = m_translators->erase(m_translators, tag);
}

int execution_monitor::catch_signals(function<int()> const& F) {
    namespace platform = detail::monitor_platform;

    platform::invalid_parameter_scope reporter(catch_system_errors);
    platform::call_timer timer(timeout);
    detail::system_signal_exception signal(this);

    platform::guard_settings settings;
    settings.catch_system_errors = catch_system_errors;
    // Set independently of catch_system_errors, so requested floating-point traps are still
    // handled when other faults are not.
    settings.fp_traps = detect_fp_exceptions != 0;
    settings.handler_stack = use_alt_stack;

    monitored_call call{&F, m_translators.get(), 0};
    // False means the filter captured a fault. Throwing only now, outside the fault handling, lets
    // execute() catch it as an ordinary C++ exception.
    if (!platform::guarded_call(&run_monitored_call, &call, settings, &filter_fault, &signal))
        throw signal;
    // The limit is checked after the body has returned, so a slow body is not interrupted, and its
    // result is dropped in favour of the timeout failure.
    if (timer.expired()) {
        signal.set_timed_out();
        throw signal;
    }
    return call.result;
}

namespace fpe {

// Like disable, returns the set enabled before the change, or invalid_state; fp_trap_guard relies
// on that to restore the caller's traps.
unsigned enable(unsigned mask) {
    return detail::monitor_platform::fp_set_traps(mask, true);
}
unsigned disable(unsigned mask) {
    return detail::monitor_platform::fp_set_traps(mask, false);
}

} // namespace fpe

} // namespace quill
