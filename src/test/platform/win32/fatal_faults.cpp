// Unhandled structured exceptions and the abort signal, which the run-time
// raises for abort() and which no exception handler sees. Both hand on to
// what was installed before.
#include "test/run_end/fatal_faults.hpp"

#include <windows.h>

#include <csignal>

namespace quill::unit_test::framework::impl::fatal_faults {

namespace {

last_words callback = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
void (*previous_abort)(int) = SIG_DFL;
bool installed = false;

// "unhandled exception code 0x" and eight hexadecimal digits; written in
// place, since the heap may be what failed.
char fault_reason[] = "unhandled exception code 0x00000000";

char const* reason_for(DWORD code) noexcept {
    constexpr char digits[] = "0123456789ABCDEF";
    char* last = fault_reason + sizeof fault_reason - 2;
    for (int i = 0; i < 8; ++i, code >>= 4)
        last[-i] = digits[code & 0xF];
    return fault_reason;
}

// Once the documents are written and nothing before us took the exception,
// the process ends with the exception code as its exit code, rather than in
// a crash dialog or debugger that CI would wait for.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
    last_words const f = callback;
    if (f)
        f(reason_for(exception->ExceptionRecord->ExceptionCode));
    LONG const decision = previous_filter ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
    if (decision == EXCEPTION_CONTINUE_SEARCH && f)
        return EXCEPTION_EXECUTE_HANDLER;
    return decision;
}

extern "C" void on_abort_signal(int signo) {
    if (last_words const f = callback)
        f("aborted");
    if (previous_abort != SIG_DFL && previous_abort != SIG_IGN && previous_abort != SIG_ERR)
        previous_abort(signo);
}

} // namespace

void install(last_words on_fault) noexcept {
    callback = on_fault;
    previous_filter = SetUnhandledExceptionFilter(&on_unhandled_exception);
    previous_abort = std::signal(SIGABRT, &on_abort_signal);
    installed = true;
}

void remove() noexcept {
    if (!installed)
        return;
    SetUnhandledExceptionFilter(previous_filter);
    std::signal(SIGABRT, previous_abort == SIG_ERR ? SIG_DFL : previous_abort);
    installed = false;
    callback = nullptr;
}

} // namespace quill::unit_test::framework::impl::fatal_faults
