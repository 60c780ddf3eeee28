// Fatal signals: handlers chained in front of whatever was installed before
// (the default action, a sanitizer, the user's). The execution monitor, when
// it holds its own handlers, is installed after these and passes on what it
// does not capture, so only faults that end the process arrive here.
#include "test/run_end/fatal_faults.hpp"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace quill::unit_test::framework::impl::fatal_faults {

namespace {

struct fatal_signal {
    int signo;
    char const* reason;
};

constexpr fatal_signal fatal_signals[] = {
    {SIGSEGV, "fatal signal SIGSEGV: memory access violation"},
    {SIGBUS, "fatal signal SIGBUS: bus error"},
    {SIGFPE, "fatal signal SIGFPE: arithmetic error"},
    {SIGILL, "fatal signal SIGILL: illegal instruction"},
    {SIGABRT, "aborted"},
};
constexpr int signal_count = sizeof fatal_signals / sizeof fatal_signals[0];

// Seconds the documents may take before the process is ended regardless:
// writing them must not turn a crash into a hang.
constexpr unsigned writing_allowance = 30;

last_words callback = nullptr;
struct sigaction previous[signal_count];
bool installed[signal_count];

int index_of(int signo) noexcept {
    for (int i = 0; i < signal_count; ++i)
        if (fatal_signals[i].signo == signo)
            return i;
    return -1;
}

// The handling from before takes over, put back in place: a fault raised by
// an instruction comes again when the instruction runs again on return, with
// what the processor told; a signal that was sent is sent again.
void pass_on(int i, siginfo_t const* info) noexcept {
    sigaction(fatal_signals[i].signo, &previous[i], nullptr);
    installed[i] = false;
    if (info == nullptr || info->si_code <= 0)
        raise(fatal_signals[i].signo);
}

extern "C" void quill_fatal_signal(int signo, siginfo_t* info, void*) {
    int const saved_errno = errno;
    int const i = index_of(signo);
    if (i < 0)
        return;
    if (last_words const f = callback) {
        struct sigaction alarm_default = {};
        alarm_default.sa_handler = SIG_DFL;
        sigemptyset(&alarm_default.sa_mask);
        sigaction(SIGALRM, &alarm_default, nullptr);
        alarm(writing_allowance);
        f(fatal_signals[i].reason);
        alarm(0);
    }
    pass_on(i, info);
    errno = saved_errno;
}

} // namespace

void install(last_words on_fault) noexcept {
    callback = on_fault;
    struct sigaction action = {};
    action.sa_sigaction = &quill_fatal_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signal_count; ++i)
        installed[i] = sigaction(fatal_signals[i].signo, &action, &previous[i]) == 0;
}

void remove() noexcept {
    for (int i = signal_count - 1; i >= 0; --i)
        if (installed[i])
            sigaction(fatal_signals[i].signo, &previous[i], nullptr);
    callback = nullptr;
}

} // namespace quill::unit_test::framework::impl::fatal_faults
