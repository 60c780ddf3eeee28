// Windows: the MinGW run-time frees emulated thread-locals before any other
// thread-exit hook runs, so the state lives in a system TLS slot and the exit
// hook is a fiber-local storage callback, which the system calls on the
// exiting thread.
//
// The system also calls that callback when the process ends (ExitProcess, at
// the end of exit() and from abort(), _Exit() and std::terminate()); it then
// does nothing, since waiting for fibers there would keep a dying process
// alive.
#include "fiber/detail/thread_state.hpp"

#include <windows.h>

#include <cstdlib>

namespace quill::fibers::detail {

namespace {

void (*exit_function)(thread_state&) = nullptr;

using shutdown_query = BOOLEAN(NTAPI*)();

struct slots {
    DWORD tls = TlsAlloc();
    DWORD fls;
    // The loader's flag, set once ExitProcess has begun.
    shutdown_query process_ends = reinterpret_cast<shutdown_query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
    slots();
};

slots& the_slots() noexcept {
    static slots s;
    return s;
}

void WINAPI on_exit(void* data) {
    slots& s = the_slots();
    if (s.process_ends && s.process_ends())
        return;
    auto* state = static_cast<thread_state*>(data);
    if (exit_function)
        exit_function(*state);
    TlsSetValue(s.tls, nullptr);
    delete state;
}

slots::slots() : fls(FlsAlloc(&on_exit)) {}

} // namespace

thread_state& current_thread_state() noexcept {
    slots& s = the_slots();
    auto* state = static_cast<thread_state*>(TlsGetValue(s.tls));
    if (!state) {
        // Freed by the thread's exit hook.
        state = new thread_state();
        if (!TlsSetValue(s.tls, state))
            std::abort();
    }
    return *state;
}

void call_at_thread_exit(void (*at_exit)(thread_state&)) noexcept {
    exit_function = at_exit;
    FlsSetValue(the_slots().fls, &current_thread_state());
}

} // namespace quill::fibers::detail
