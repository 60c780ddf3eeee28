/*
 * Decides what becomes of a fault raised in a monitored call, and later turns a captured one into
 * a failure with a readable message. The work is split in two because the first half runs while
 * the system is still dispatching the fault: filter() only chooses an action and stores the
 * details. report() runs once the guarded call has been left, reads those details and raises the
 * failure.
 */
#include "execution_monitor/system_signal_exception.hpp"

#include <quill/test/debug.hpp>

#include "execution_monitor/failure_report.hpp"

namespace quill::detail {

namespace {

namespace code = monitor_platform::code;
using failure = execution_exception;

// Windows numbers these codes consecutively from denormal operand to underflow, with integer
// divide by zero right after, so a range test is enough. The two "multiple" codes lie outside that
// range and are compared separately.
bool is_floating_point_code(std::uint32_t c) noexcept {
    return (c >= code::flt_denormal_operand && c <= code::flt_underflow) ||
           c == code::flt_multiple_faults || c == code::flt_multiple_traps;
}

} // namespace

// For a stack overflow this runs on the little stack that is left, so a captured fault is only
// stored here and formatting its message is left to report().
monitor_platform::fault_action
system_signal_exception::filter(monitor_platform::fault_info const& fault) noexcept {
    using monitor_platform::fault_action;

    // An ordinary C++ throw is raised through the same mechanism. Capturing it would keep it from
    // its catch clause, so it is passed on whatever the monitor's settings are.
    if (fault.code == code::msvc_cpp_exception || fault.code == code::gnu_cpp_exception)
        return fault_action::pass_on;
    // Traps the caller asked for are captured even when system errors are not.
    if (!m_monitor->catch_system_errors &&
        (m_monitor->detect_fp_exceptions == 0 || !is_floating_point_code(fault.code)))
        return fault_action::pass_on;
    // The debugger is started only when the monitor asks for it. If attaching fails, the fault is
    // captured below as if no debugger had been requested.
    if (m_monitor->auto_start_dbg && debug::attach_debugger(false)) {
        // The debugger sees the fault again once execution resumes.
        m_monitor->catch_system_errors = false;
        // Resuming retries the faulting instruction, so nothing is stored for this first
        // occurrence.
        return fault_action::resume;
    }
    m_code = fault.code;
    // The address and direction mean something only together with m_address_known. Without access
    // details they keep their defaults and report() leaves them out.
    if (fault.code == code::access_violation && fault.access_known) {
        m_address_known = true;
        m_fault_address = fault.address;
        m_read = fault.read;
    }
    return fault_action::capture;
}

// The cases have no break: each relies on raise_failure not returning, as does the [[noreturn]]
// promise. A new case has to end the same way or it would run into the next message.
void system_signal_exception::report() const {
    switch (m_code) {
    case code::access_violation:
        // A known address may well be 0 (a null pointer).
        if (m_address_known)
            raise_failure(failure::system_fatal_error, nullptr,
                          "memory access violation occurred at address 0x%08lx, while attempting "
                          "to %s",
                          static_cast<unsigned long>(static_cast<std::uint32_t>(
                              reinterpret_cast<std::uintptr_t>(m_fault_address))),
                          m_read ? " read inaccessible data"
                                 : " write to an inaccessible (or protected) address");
        raise_failure(failure::system_fatal_error, nullptr, "memory access violation");
    case code::in_page_error:
        raise_failure(failure::system_fatal_error, nullptr,
                      "access to a memory page that is not present");
    case code::illegal_instruction:
        raise_failure(failure::system_fatal_error, nullptr, "illegal instruction");
    case code::noncontinuable_exception:
        raise_failure(failure::system_fatal_error, nullptr,
                      "tried to continue execution after a non continuable exception occurred");
    case code::privileged_instruction:
        raise_failure(failure::system_fatal_error, nullptr,
                      "tried to execute an instruction whose operation is not allowed in the "
                      "current machine mode");
    case code::stack_overflow:
        raise_failure(failure::system_fatal_error, nullptr, "stack overflow");
    case code::abort_requested:
        raise_failure(failure::system_fatal_error, nullptr, "abnormal program termination (abort)");
    // From here on the failures are system_failure instead of system_fatal_error, apart from the
    // timeout in the default case.
    case code::array_bounds_exceeded:
        raise_failure(failure::system_failure, nullptr, "array bounds exceeded");
    case code::flt_denormal_operand:
        raise_failure(failure::system_failure, nullptr,
                      "operand of floating point operation is denormal");
    case code::flt_divide_by_zero:
        raise_failure(failure::system_failure, nullptr, "floating point divide by zero");
    case code::flt_inexact_result:
        raise_failure(failure::system_failure, nullptr,
                      "result of a floating-point operation cannot be represented exactly");
    case code::flt_invalid_operation:
        raise_failure(failure::system_failure, nullptr, "floating point error");
    case code::flt_overflow:
        raise_failure(failure::system_failure, nullptr,
                      "exponent of a floating-point operation is greater than the magnitude "
                      "allowed by the corresponding type");
    case code::flt_stack_check:
        raise_failure(failure::system_failure, nullptr,
                      "stack overflowed or underflowed as the result of a floating-point "
                      "operation");
    case code::flt_underflow:
        raise_failure(failure::system_failure, nullptr,
                      "exponent of a floating-point operation is less than the magnitude allowed "
                      "by the corresponding type");
    case code::int_divide_by_zero:
        raise_failure(failure::system_failure, nullptr, "integer divide by zero");
    case code::int_overflow:
        raise_failure(failure::system_failure, nullptr, "integer overflow");
    case code::flt_multiple_faults:
    case code::flt_multiple_traps:
        raise_failure(failure::system_failure, nullptr, "multiple floating point errors");
    case code::datatype_misalignment:
        raise_failure(failure::system_failure, nullptr, "data misalignment");
    case code::breakpoint:
        raise_failure(failure::system_failure, nullptr, "breakpoint encountered");
    default:
        // Looked at only here, so a captured fault with a code listed above is reported as itself
        // even when the time limit was exceeded too. A timeout without a captured fault leaves
        // m_code at 0 and ends up here.
        if (m_timed_out)
            raise_failure(failure::execution_timeout, nullptr, "timeout while executing function");
        raise_failure(failure::system_failure, nullptr, "unrecognized exception. Id: 0x%08lx",
                      static_cast<unsigned long>(m_code));
    }
}

// report_invalid_parameter relies on this leaving by an exception: a normal return would let it go
// on to the replaced handler or abort().
void invalid_parameter_detected() {
    raise_failure(execution_exception::user_error, nullptr,
                  "Invalid parameter detected by C runtime library");
}

} // namespace quill::detail
