// Faults as POSIX signals: handlers installed for the guarded call only,
// optionally on an alternate stack, leaving it with siglongjmp when a fault is
// captured. Signals are translated to the structured-exception codes the
// monitor's texts are keyed by.
#include "execution_monitor/monitor_platform.hpp"

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <unistd.h>

#if defined(__linux__) && defined(__x86_64__)
#include <ucontext.h>
#endif

namespace quill::detail::monitor_platform {

namespace {

constexpr int guarded_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int signal_count = sizeof guarded_signals / sizeof guarded_signals[0];

// A stack overflow faults on the stack pointer or within this distance of it.
constexpr std::uintptr_t stack_overflow_reach = 64 * 1024;

struct active_guard {
    sigjmp_buf jump;
    fault_filter filter;
    void* context;
    struct sigaction previous[signal_count];
    bool installed[signal_count];
    active_guard* outer;
};

// The innermost guarded call of this thread. Initial-exec: reading it from a
// signal handler must not allocate.
thread_local active_guard* current_guard __attribute__((tls_model("initial-exec"))) = nullptr;

int signal_index(int signo) noexcept {
    for (int i = 0; i < signal_count; ++i)
        if (guarded_signals[i] == signo)
            return i;
    return -1;
}

fault_info memory_fault(siginfo_t const* info, void* ucontext) noexcept {
    fault_info fault;
    fault.code = code::access_violation;
    if (info->si_code != SEGV_MAPERR && info->si_code != SEGV_ACCERR)
        return fault; // not a page fault: no address
    auto const address = reinterpret_cast<std::uintptr_t>(info->si_addr);
#if defined(__linux__) && defined(__x86_64__)
    auto const* context = static_cast<ucontext_t const*>(ucontext);
    auto const sp = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
    if (address + stack_overflow_reach >= sp && address <= sp + stack_overflow_reach) {
        fault.code = code::stack_overflow;
        return fault;
    }
    // Page-fault error code: bit 1 is set for a write.
    fault.access_known = true;
    fault.address = info->si_addr;
    fault.read = (context->uc_mcontext.gregs[REG_ERR] & 2) == 0;
#else
    (void)address;
    (void)ucontext;
#endif
    return fault;
}

fault_info translate(int signo, siginfo_t const* info, void* ucontext) noexcept {
    fault_info fault;
    switch (signo) {
    case SIGSEGV:
        return memory_fault(info, ucontext);
    case SIGBUS:
        if (info->si_code == BUS_ADRALN) {
            fault.code = code::datatype_misalignment;
            return fault;
        }
        return memory_fault(info, ucontext);
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV:
            fault.code = code::int_divide_by_zero;
            break;
        case FPE_INTOVF:
            fault.code = code::int_overflow;
            break;
        case FPE_FLTDIV:
            fault.code = code::flt_divide_by_zero;
            break;
        case FPE_FLTOVF:
            fault.code = code::flt_overflow;
            break;
        case FPE_FLTUND:
            fault.code = code::flt_underflow;
            break;
        case FPE_FLTRES:
            fault.code = code::flt_inexact_result;
            break;
        case FPE_FLTSUB:
            fault.code = code::array_bounds_exceeded;
            break;
        default:
            fault.code = code::flt_invalid_operation;
            break;
        }
        return fault;
    case SIGILL:
        fault.code = info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG
                         ? code::privileged_instruction
                         : code::illegal_instruction;
        return fault;
    case SIGTRAP:
        fault.code = code::breakpoint;
        return fault;
    default:
        fault.code = code::abort_requested;
        return fault;
    }
}

// Hands a fault that is not ours to the handling that was there before us;
// with none, the default action ends the process by this signal.
void pass_on(int signo, siginfo_t* info, void* ucontext,
             struct sigaction const* previous) noexcept {
    if (previous) {
        if ((previous->sa_flags & SA_SIGINFO) != 0 && previous->sa_sigaction) {
            previous->sa_sigaction(signo, info, ucontext);
            return;
        }
        if ((previous->sa_flags & SA_SIGINFO) == 0 && previous->sa_handler != SIG_DFL &&
            previous->sa_handler != SIG_IGN) {
            previous->sa_handler(signo);
            return;
        }
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signo, &fallback, nullptr);
    // Pending until the handler returns, then fatal (also for signals that
    // were sent rather than raised by a faulting instruction).
    raise(signo);
}

extern "C" void monitor_fault_handler(int signo, siginfo_t* info, void* ucontext) {
    int const saved_errno = errno;
    active_guard* guard = current_guard;
    int const index = signal_index(signo);
    if (!guard || index < 0) {
        pass_on(signo, info, ucontext, nullptr);
        errno = saved_errno;
        return;
    }
    switch (guard->filter(translate(signo, info, ucontext), guard->context)) {
    case fault_action::capture:
        siglongjmp(guard->jump, 1);
    case fault_action::resume:
        break;
    case fault_action::pass_on:
        pass_on(signo, info, ucontext, guard->installed[index] ? &guard->previous[index] : nullptr);
        break;
    }
    errno = saved_errno;
}

// Installs the handlers and the alternate stack for one guarded call and puts
// back everything it changed.
class installation {
public:
    installation(active_guard& guard, guard_settings const& settings) noexcept : m_guard(guard) {
        bool on_stack = false;
        if (settings.alt_stack && settings.alt_stack_size != 0) {
            stack_t stack = {};
            stack.ss_sp = settings.alt_stack;
            stack.ss_size = settings.alt_stack_size;
            on_stack = m_stack_changed = sigaltstack(&stack, &m_previous_stack) == 0;
        }
        struct sigaction action = {};
        action.sa_sigaction = &monitor_fault_handler;
        action.sa_flags = SA_SIGINFO | (on_stack ? SA_ONSTACK : 0);
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < signal_count; ++i) {
            bool const wanted =
                settings.catch_system_errors || (settings.fp_traps && guarded_signals[i] == SIGFPE);
            guard.installed[i] =
                wanted && sigaction(guarded_signals[i], &action, &guard.previous[i]) == 0;
        }
        guard.outer = current_guard;
        current_guard = &guard;
    }
    ~installation() {
        current_guard = m_guard.outer;
        for (int i = signal_count - 1; i >= 0; --i)
            if (m_guard.installed[i])
                sigaction(guarded_signals[i], &m_guard.previous[i], nullptr);
        if (m_stack_changed)
            sigaltstack(&m_previous_stack, nullptr);
    }
    installation(installation const&) = delete;
    installation& operator=(installation const&) = delete;

private:
    active_guard& m_guard;
    stack_t m_previous_stack = {};
    bool m_stack_changed = false;
};

// Kept out of line so that the locals of guarded_call are not live across
// sigsetjmp in registers.
[[gnu::noinline]] bool run_guarded(active_guard& guard, void (*body)(void*), void* arg) {
    if (sigsetjmp(guard.jump, 1) != 0)
        return false;
    body(arg);
    return true;
}

} // namespace

bool guarded_call(void (*body)(void*), void* arg, guard_settings const& settings,
                  fault_filter filter, void* filter_context) {
    active_guard guard;
    guard.filter = filter;
    guard.context = filter_context;
    installation const installed(guard, settings);
    return run_guarded(guard, body, arg);
}

std::size_t alt_stack_size() noexcept {
    std::size_t size = 64 * 1024;
#if defined(_SC_SIGSTKSZ)
    long const minimum = sysconf(_SC_SIGSTKSZ);
    if (minimum > 0 && static_cast<std::size_t>(minimum) > size)
        size = static_cast<std::size_t>(minimum);
#endif
    return size;
}

} // namespace quill::detail::monitor_platform
