// What the execution monitor needs of the platform: a call guarded against
// processor and system faults, the time limit of a call, the C run-time's
// invalid-parameter reporting and the floating-point trap state. Faults are
// described with the structured-exception codes the failure texts are keyed by;
// platforms that report faults otherwise translate to them.
#ifndef QUILL_SRC_TEST_MONITOR_MONITOR_PLATFORM_HPP
#define QUILL_SRC_TEST_MONITOR_MONITOR_PLATFORM_HPP

#include <cstddef>
#include <cstdint>

namespace quill::detail::monitor_platform {

// Fault codes of the report table.
namespace code {
inline constexpr std::uint32_t access_violation = 0xC0000005u;
inline constexpr std::uint32_t in_page_error = 0xC0000006u;
inline constexpr std::uint32_t illegal_instruction = 0xC000001Du;
inline constexpr std::uint32_t noncontinuable_exception = 0xC0000025u;
inline constexpr std::uint32_t array_bounds_exceeded = 0xC000008Cu;
inline constexpr std::uint32_t flt_denormal_operand = 0xC000008Du;
inline constexpr std::uint32_t flt_divide_by_zero = 0xC000008Eu;
inline constexpr std::uint32_t flt_inexact_result = 0xC000008Fu;
inline constexpr std::uint32_t flt_invalid_operation = 0xC0000090u;
inline constexpr std::uint32_t flt_overflow = 0xC0000091u;
inline constexpr std::uint32_t flt_stack_check = 0xC0000092u;
inline constexpr std::uint32_t flt_underflow = 0xC0000093u;
inline constexpr std::uint32_t int_divide_by_zero = 0xC0000094u;
inline constexpr std::uint32_t int_overflow = 0xC0000095u;
inline constexpr std::uint32_t privileged_instruction = 0xC0000096u;
inline constexpr std::uint32_t stack_overflow = 0xC00000FDu;
inline constexpr std::uint32_t flt_multiple_faults = 0xC00002B4u;
inline constexpr std::uint32_t flt_multiple_traps = 0xC00002B5u;
inline constexpr std::uint32_t datatype_misalignment = 0x80000002u;
inline constexpr std::uint32_t breakpoint = 0x80000003u;
// C++ exceptions of the Microsoft and the GNU run-time.
inline constexpr std::uint32_t msvc_cpp_exception = 0xE06D7363u;
inline constexpr std::uint32_t gnu_cpp_exception = 0x20474343u;
// The program aborted itself, where the platform reports that as a fault
// (a software code: never raised by the processor).
inline constexpr std::uint32_t abort_requested = 0xE0000001u;
} // namespace code

struct fault_info {
    std::uint32_t code = 0;
    // Access violations: whether the address and the access kind are known,
    // the address, and whether the access was a read.
    bool access_known = false;
    void* address = nullptr;
    bool read = false;
};

enum class fault_action {
    pass_on, // not ours: the platform's normal handling takes over
    resume,  // continue at the faulting point
    capture  // end the guarded call
};

// Decides about a fault while it is dispatched. On POSIX it runs inside the
// signal handler, so it must be async-signal-safe there.
using fault_filter = fault_action (*)(fault_info const&, void* context);

struct guard_settings {
    bool catch_system_errors = true; // faults of every kind
    bool fp_traps = false;           // floating-point traps, also without the above
    bool handler_stack = true;       // handlers on a stack of their own, where needed
};

// Keeps the platform's fault handling installed for its lifetime: with
// `handlers`, the process-wide handlers; with `handler_stack` as well, the
// calling thread's stack for them. Every guarded call holds them; a caller
// that makes many calls (the framework's run) holds them across all of them,
// so that they are installed once. Released by the last holder, they give
// way to what was there before.
class handler_hold {
public:
    handler_hold(bool handlers, bool handler_stack) noexcept;
    ~handler_hold();
    handler_hold(handler_hold const&) = delete;
    handler_hold& operator=(handler_hold const&) = delete;

private:
    bool m_handlers;
    bool m_handler_stack;
};

// Runs body(arg). True when it returned; false when the filter captured a
// fault. C++ exceptions leave body unchanged. Only faults raised on the stack
// the call was made on are offered to the filter; others take the handling
// that was there before.
bool guarded_call(void (*body)(void*), void* arg, guard_settings const& settings,
                  fault_filter filter, void* filter_context);

// The time limit of one call, only checked once the call has returned.
class call_timer {
public:
    explicit call_timer(std::uint32_t microseconds) noexcept;
    ~call_timer();
    call_timer(call_timer const&) = delete;
    call_timer& operator=(call_timer const&) = delete;

    bool expired() const noexcept;

private:
    std::uintptr_t m_state = 0; // platform's timer or deadline
    bool m_armed = false;
};

// The C run-time's invalid-parameter handler, replaced by one that reports
// invalid_parameter_detected() while any thread is inside such a scope (on
// other threads it passes the report on to the handler it replaced).
class invalid_parameter_scope {
public:
    explicit invalid_parameter_scope(bool install) noexcept;
    ~invalid_parameter_scope();
    invalid_parameter_scope(invalid_parameter_scope const&) = delete;
    invalid_parameter_scope& operator=(invalid_parameter_scope const&) = delete;

private:
    bool m_installed = false;
};

// Enables or disables the floating-point traps of the set (fpe:: bits) on
// the calling thread; returns the set enabled before, or fpe::invalid_state.
unsigned fp_set_traps(unsigned mask, bool enabled) noexcept;

} // namespace quill::detail::monitor_platform

namespace quill::detail {
// Raises the invalid-parameter failure; called by the platform's handler.
[[noreturn]] void invalid_parameter_detected();
} // namespace quill::detail

#endif
