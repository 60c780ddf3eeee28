// Time limit (a waitable timer), floating-point traps (the run-time's control
// word) and the run-time's invalid-parameter handler of a monitored call.
// The timer is created only for a call with a time limit.
#include "execution_monitor/monitor_platform.hpp"

#include <quill/test/execution_monitor.hpp>

#include <cstdlib>
#include <float.h>
#include <mutex>
#include <stdlib.h>
#include <windows.h>

namespace quill::detail::monitor_platform {

namespace {

// The handler is process-wide: installed while any thread is inside a
// monitored call, the one it replaced put back when the last one leaves.
std::mutex reporter_lock;
unsigned reporter_holders = 0;
_invalid_parameter_handler replaced_handler = nullptr;
// Monitored calls of this thread that installed the reporter.
thread_local unsigned reporting_calls = 0;

void __cdecl report_invalid_parameter(wchar_t const* expression, wchar_t const* function,
                                      wchar_t const* file, unsigned line, std::uintptr_t reserved) {
    if (reporting_calls != 0)
        invalid_parameter_detected();
    // Not inside a monitored call: what was there before handles it.
    if (replaced_handler)
        replaced_handler(expression, function, file, line, reserved);
    else
        std::abort();
}

// The trap set enabled in a control word (a cleared mask bit is an enabled trap).
unsigned enabled_in(unsigned control_word) noexcept {
    return ~control_word & _MCW_EM;
}

static_assert(fpe::inexact == _EM_INEXACT && fpe::underflow == _EM_UNDERFLOW &&
                  fpe::overflow == _EM_OVERFLOW && fpe::zero_divide == _EM_ZERODIVIDE &&
                  fpe::invalid_operation == _EM_INVALID && fpe::denormal == _EM_DENORMAL &&
                  fpe::all_traps == _MCW_EM,
              "the trap bits are the run-time's");

} // namespace

call_timer::call_timer(std::uint32_t microseconds) noexcept {
    if (microseconds == 0)
        return;
    HANDLE const timer = CreateWaitableTimerA(nullptr, TRUE, nullptr);
    if (!timer)
        return;
    m_state = reinterpret_cast<std::uintptr_t>(timer);
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(microseconds) * 10; // relative, 100 ns units
    m_armed = SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0;
}

call_timer::~call_timer() {
    if (m_state)
        CloseHandle(reinterpret_cast<HANDLE>(m_state));
}

bool call_timer::expired() const noexcept {
    return m_armed && WaitForSingleObject(reinterpret_cast<HANDLE>(m_state), 0) == WAIT_OBJECT_0;
}

invalid_parameter_scope::invalid_parameter_scope(bool install) noexcept : m_installed(install) {
    if (!install)
        return;
    ++reporting_calls;
    std::lock_guard<std::mutex> const lock(reporter_lock);
    if (reporter_holders++ == 0)
        replaced_handler = _set_invalid_parameter_handler(&report_invalid_parameter);
}

invalid_parameter_scope::~invalid_parameter_scope() {
    if (!m_installed)
        return;
    --reporting_calls;
    std::lock_guard<std::mutex> const lock(reporter_lock);
    if (--reporter_holders == 0)
        _set_invalid_parameter_handler(replaced_handler);
}

unsigned fp_set_traps(unsigned mask, bool enabled) noexcept {
    _clearfp();
    unsigned old_word = 0;
    if (_controlfp_s(&old_word, 0, 0) != 0)
        return fpe::invalid_state;
    unsigned new_word = 0;
    // A cleared mask bit enables the trap.
    if (_controlfp_s(&new_word, enabled ? old_word & ~mask : old_word | mask, _MCW_EM) != 0)
        return fpe::invalid_state;
    return enabled_in(old_word);
}

} // namespace quill::detail::monitor_platform
