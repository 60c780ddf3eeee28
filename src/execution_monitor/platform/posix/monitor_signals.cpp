// Faults as POSIX signals. The handlers are installed process-wide while any
// thread holds them (every guarded call, and the framework for a whole run),
// each thread's handler stack likewise while its calls and runs hold it; so a
// run of many calls installs them once. A captured fault leaves the handler
// by a jump to its guarded call; one that no call captures goes to the
// process's last words (see process_faults.hpp), then to what was there
// before. Signals are translated to the structured-exception codes the
// monitor's texts are keyed by.
#include "execution_monitor/monitor_platform.hpp"
#include "execution_monitor/process_faults.hpp"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <pthread.h>
#include <ucontext.h>
#include <unistd.h>

namespace quill::detail::monitor_platform {

namespace {

// Not SIGABRT: abort() is how the C library stops on a corrupted heap, from
// inside the allocator with its lock held. The program cannot go on from
// there (its next allocation would wait for that lock for ever), so an abort
// is never captured, as on Windows.
constexpr int guarded_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr int signal_count = sizeof guarded_signals / sizeof guarded_signals[0];

// What the last words are told of each (none for SIGTRAP).
constexpr char const* last_words_reasons[signal_count] = {
    "fatal signal SIGSEGV: memory access violation", "fatal signal SIGBUS: bus error",
    "fatal signal SIGFPE: arithmetic error", "fatal signal SIGILL: illegal instruction", nullptr};

// Set while the framework's run end holds the handlers; read in the handler.
std::atomic<last_words> process_last_words{nullptr};

// A stack overflow faults on the stack pointer or within this distance of it.
constexpr std::uintptr_t stack_overflow_reach = 64 * 1024;

struct active_guard {
    sigjmp_buf jump;
    // Null when the call does not catch faults: they are not its to capture.
    fault_filter filter;
    void* context;
    // The stack the call runs on: from the call's frame down to the limit,
    // or unknown (0) when the call was made on a stack the system does not
    // describe (a fiber's).
    std::uintptr_t stack_top;
    std::uintptr_t stack_limit;
    // The signal mask at the fault, put back once the jump has landed.
    sigset_t fault_mask;
    active_guard* outer;
};

// The innermost guarded call of this thread. Initial-exec: reading it from a
// signal handler must not allocate.
thread_local active_guard* current_guard __attribute__((tls_model("initial-exec"))) = nullptr;

// The actions the handlers replaced, read by the handler while installed.
struct sigaction previous_actions[signal_count];
bool replaced[signal_count];
std::mutex installation_lock;
unsigned installation_holders = 0;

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

// Whether the fault was raised on the stack the guarded call runs on. A fault
// on another stack (a fiber's, switched to inside the call) is not the call's
// to capture: jumping back would leave whatever runs on that stack believing
// it still does.
bool on_guarded_stack(active_guard const& guard, fault_info const& fault,
                      void const* ucontext) noexcept {
#if defined(__linux__) && defined(__x86_64__)
    if (guard.stack_limit == 0)
        return true;
    auto const* context = static_cast<ucontext_t const*>(ucontext);
    auto const sp = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
    if (sp > guard.stack_top)
        return false;
    if (sp >= guard.stack_limit)
        return true;
    // An overflow of the call's stack runs just past its limit.
    return fault.code == code::stack_overflow && sp + stack_overflow_reach >= guard.stack_limit;
#else
    (void)guard;
    (void)fault;
    (void)ucontext;
    return true;
#endif
}

extern "C" void monitor_fault_handler(int signo, siginfo_t* info, void* ucontext) {
    int const saved_errno = errno;
    int const index = signal_index(signo);
    active_guard* const guard = current_guard;
    if (guard != nullptr && guard->filter != nullptr) {
        fault_info const fault = translate(signo, info, ucontext);
        if (on_guarded_stack(*guard, fault, ucontext)) {
            switch (guard->filter(fault, guard->context)) {
            case fault_action::capture:
                guard->fault_mask = static_cast<ucontext_t const*>(ucontext)->uc_sigmask;
                siglongjmp(guard->jump, 1);
            case fault_action::resume:
                errno = saved_errno;
                return;
            case fault_action::pass_on:
                break;
            }
        }
    }
    if (last_words const f = process_last_words.load();
        f != nullptr && index >= 0 && last_words_reasons[index] != nullptr)
        f(last_words_reasons[index]);
    pass_on(signo, info, ucontext,
            index >= 0 && replaced[index] ? &previous_actions[index] : nullptr);
    errno = saved_errno;
}

void install_handlers() noexcept {
    struct sigaction action = {};
    action.sa_sigaction = &monitor_fault_handler;
    // On the thread's handler stack when it has one (see thread_handler_stack).
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signal_count; ++i)
        replaced[i] = sigaction(guarded_signals[i], &action, &previous_actions[i]) == 0;
}

void restore_handlers() noexcept {
    for (int i = signal_count - 1; i >= 0; --i)
        if (replaced[i])
            sigaction(guarded_signals[i], &previous_actions[i], nullptr);
}

std::size_t handler_stack_size() noexcept {
    std::size_t size = 64 * 1024;
#if defined(_SC_SIGSTKSZ)
    long const minimum = sysconf(_SC_SIGSTKSZ);
    if (minimum > 0 && static_cast<std::size_t>(minimum) > size)
        size = static_cast<std::size_t>(minimum);
#endif
    return size;
}

// The handlers' own stack on this thread, so that they can run after a stack
// overflow: allocated on first use, set while held, the thread's previous
// one put back when the last hold ends. Kept, it is held until the thread
// ends.
class thread_handler_stack {
public:
    void keep() noexcept {
        if (m_kept)
            return;
        m_kept = true;
        stack_t current = {};
        if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0)
            return; // the thread's own stays
        acquire();
    }
    void acquire() noexcept {
        if (m_holders++ != 0)
            return;
        if (!m_memory) {
            m_size = handler_stack_size();
            m_memory.reset(new (std::nothrow) char[m_size]);
            if (!m_memory)
                return;
        }
        stack_t stack = {};
        stack.ss_sp = m_memory.get();
        stack.ss_size = m_size;
        m_set = sigaltstack(&stack, &m_previous) == 0;
    }
    void release() noexcept {
        if (--m_holders != 0 || !m_set)
            return;
        sigaltstack(&m_previous, nullptr);
        m_set = false;
    }
    ~thread_handler_stack() {
        if (m_set)
            sigaltstack(&m_previous, nullptr);
    }

private:
    std::unique_ptr<char[]> m_memory;
    std::size_t m_size = 0;
    stack_t m_previous = {};
    unsigned m_holders = 0;
    bool m_set = false;
    bool m_kept = false;
};

thread_local thread_handler_stack handler_stack;

// A call made without a handler stack runs its handlers on the faulting
// stack: whatever handler stack the thread has is off for the call.
class without_handler_stack {
public:
    without_handler_stack() noexcept {
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        m_changed = sigaltstack(&off, &m_previous) == 0 && (m_previous.ss_flags & SS_DISABLE) == 0;
    }
    ~without_handler_stack() {
        if (m_changed)
            sigaltstack(&m_previous, nullptr);
    }
    without_handler_stack(without_handler_stack const&) = delete;
    without_handler_stack& operator=(without_handler_stack const&) = delete;

private:
    stack_t m_previous = {};
    bool m_changed = false;
};

// The bounds of this thread's own stack, looked up once per thread (the
// lookup reads the process's maps for the main thread).
struct thread_stack_bounds {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;

    thread_stack_bounds() noexcept {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return;
        void* address = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attr, &address, &size) == 0) {
            low = reinterpret_cast<std::uintptr_t>(address);
            high = low + size;
        }
        pthread_attr_destroy(&attr);
    }
};

class activation {
public:
    explicit activation(active_guard& guard) noexcept : m_guard(guard) {
        guard.outer = current_guard;
        current_guard = &guard;
    }
    ~activation() { current_guard = m_guard.outer; }
    activation(activation const&) = delete;
    activation& operator=(activation const&) = delete;

private:
    active_guard& m_guard;
};

// Kept out of line so that the locals of guarded_call are not live across
// sigsetjmp in registers. The mask is not saved here (that would be a system
// call per call): after a jump the handler's mask is replaced by the one the
// fault interrupted, as the return from the handler would have done.
[[gnu::noinline]] bool run_guarded(active_guard& guard, void (*body)(void*), void* arg) {
    if (sigsetjmp(guard.jump, 0) != 0) {
        pthread_sigmask(SIG_SETMASK, &guard.fault_mask, nullptr);
        return false;
    }
    body(arg);
    return true;
}

} // namespace

handler_hold::handler_hold(bool handlers, bool handler_stack_wanted) noexcept
    : m_handlers(handlers), m_handler_stack(handlers && handler_stack_wanted) {
    if (m_handlers) {
        std::lock_guard<std::mutex> const lock(installation_lock);
        if (installation_holders++ == 0)
            install_handlers();
    }
    if (m_handler_stack)
        handler_stack.acquire();
}

handler_hold::~handler_hold() {
    if (m_handler_stack)
        handler_stack.release();
    if (m_handlers) {
        std::lock_guard<std::mutex> const lock(installation_lock);
        if (--installation_holders == 0)
            restore_handlers();
    }
}

void hold_process_handlers(last_words on_fault) noexcept {
    std::lock_guard<std::mutex> const lock(installation_lock);
    if (installation_holders++ == 0)
        install_handlers();
    process_last_words.store(on_fault);
}

void release_process_handlers() noexcept {
    std::lock_guard<std::mutex> const lock(installation_lock);
    process_last_words.store(nullptr);
    if (--installation_holders == 0)
        restore_handlers();
}

void prepare_this_thread() noexcept {
    handler_stack.keep();
}

bool guarded_call(void (*body)(void*), void* arg, guard_settings const& settings,
                  fault_filter filter, void* filter_context) {
    bool const handlers = settings.catch_system_errors || settings.fp_traps;
    handler_hold const hold(handlers, settings.handler_stack);
    std::optional<without_handler_stack> no_handler_stack;
    if (handlers && !settings.handler_stack)
        no_handler_stack.emplace();

    active_guard guard;
    // The handlers may be installed for others (the framework's run holds
    // them throughout): a call that does not catch leaves faults to them.
    guard.filter = handlers ? filter : nullptr;
    guard.context = filter_context;
    guard.stack_top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    static thread_local thread_stack_bounds const thread_stack;
    bool const on_thread_stack =
        guard.stack_top >= thread_stack.low && guard.stack_top < thread_stack.high;
    guard.stack_limit = on_thread_stack ? thread_stack.low : 0;
    activation const active(guard);
    return run_guarded(guard, body, arg);
}

} // namespace quill::detail::monitor_platform
