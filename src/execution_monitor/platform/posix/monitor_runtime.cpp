// Time limit, floating-point traps and (absent here) invalid-parameter
// reporting of a monitored call on POSIX.
#include "execution_monitor/monitor_platform.hpp"

#include <quill/test/execution_monitor.hpp>

#include <cfenv>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace quill::detail::monitor_platform {

namespace {

std::uint64_t monotonic_microseconds() noexcept {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

struct trap_bit {
    unsigned em;
    int fe;
};
constexpr trap_bit trap_bits[] = {{fpe::inexact, FE_INEXACT},
                                  {fpe::underflow, FE_UNDERFLOW},
                                  {fpe::overflow, FE_OVERFLOW},
                                  {fpe::zero_divide, FE_DIVBYZERO},
                                  {fpe::invalid_operation, FE_INVALID}};

int to_fe(unsigned em) noexcept {
    int fe = 0;
    for (auto const& bit : trap_bits)
        if (em & bit.em)
            fe |= bit.fe;
    return fe;
}

unsigned from_fe(int fe) noexcept {
    unsigned em = 0;
    for (auto const& bit : trap_bits)
        if (fe & bit.fe)
            em |= bit.em;
    return em;
}

#if defined(__x86_64__) || defined(__i386__)
// The denormal-operand trap has no <fenv.h> name: the mask bit of MXCSR and
// of the x87 control word.
constexpr unsigned mxcsr_denormal_mask = 0x100;
constexpr unsigned short x87_denormal_mask = 0x2;

bool denormal_trap_enabled() noexcept {
    return (_mm_getcsr() & mxcsr_denormal_mask) == 0;
}

// feclearexcept saves and reloads the whole x87 environment, the larger part
// of a trivial monitored call; clearing the flags directly does the same.
void clear_pending_exceptions() noexcept {
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    __asm__ __volatile__("fnclex");
}

void set_denormal_trap(bool enabled) noexcept {
    unsigned csr = _mm_getcsr() & ~0x3Fu; // also clear the pending flags
    _mm_setcsr(enabled ? csr & ~mxcsr_denormal_mask : csr | mxcsr_denormal_mask);
    unsigned short cw = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    cw = enabled ? static_cast<unsigned short>(cw & ~x87_denormal_mask)
                 : static_cast<unsigned short>(cw | x87_denormal_mask);
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(cw));
}
#else
bool denormal_trap_enabled() noexcept {
    return false;
}
void clear_pending_exceptions() noexcept {
    feclearexcept(FE_ALL_EXCEPT);
}
void set_denormal_trap(bool) noexcept {}
#endif

unsigned enabled_traps(bool& ok) noexcept {
    int const fe = fegetexcept();
    ok = fe != -1;
    return ok ? from_fe(fe) | (denormal_trap_enabled() ? fpe::denormal : 0u) : 0u;
}

} // namespace

call_timer::call_timer(std::uint32_t microseconds) noexcept {
    if (microseconds != 0) {
        m_state = static_cast<std::uintptr_t>(monotonic_microseconds() + microseconds);
        m_armed = true;
    }
}

call_timer::~call_timer() = default;

bool call_timer::expired() const noexcept {
    return m_armed && monotonic_microseconds() >= static_cast<std::uint64_t>(m_state);
}

// The C library here has no invalid-parameter handler to replace.
invalid_parameter_scope::invalid_parameter_scope(bool) noexcept {}
invalid_parameter_scope::~invalid_parameter_scope() = default;

unsigned fp_set_traps(unsigned mask, bool enabled) noexcept {
    clear_pending_exceptions();
    bool ok = false;
    unsigned const before = enabled_traps(ok);
    if (!ok)
        return fpe::invalid_state;
    int const fe = to_fe(mask);
    if (fe != 0 && (enabled ? feenableexcept(fe) : fedisableexcept(fe)) == -1)
        return fpe::invalid_state;
    if (mask & fpe::denormal)
        set_denormal_trap(enabled);
    return before;
}

} // namespace quill::detail::monitor_platform
