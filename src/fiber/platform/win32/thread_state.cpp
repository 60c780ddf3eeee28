// Windows: the MinGW run-time frees emulated thread-locals before any other
// thread-exit hook runs, so the state lives in a system TLS slot and the exit
// hook is a fiber-local storage callback, which the system calls on the
// exiting thread.
//
// The system also calls that callback when the process ends (ExitProcess, at
// the end of exit() and from abort(), _Exit() and std::terminate()); it then
// does nothing, since waiting for fibers there would keep a dying process
// alive. exit() runs the exiting thread's fibers itself, through a hook in the
// run-time's atexit table, so they end before the atexit handlers and static
// destructors registered before the first use of fibers, as on POSIX.
#include "fiber/detail/thread_state.hpp"
#include "fiber/detail/switch_annotations.hpp"

#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace quill::fibers::detail {

std::atomic<std::uint32_t> win32_state_slot{TLS_OUT_OF_INDEXES};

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
    // The run-time's exception state of the thread is an emulated
    // thread-local, freed by now: the switches that end the thread's fibers
    // use the one the run-time has for it from here on.
    if (state->eh)
        state->eh = find_eh_state(*state);
    if (exit_function)
        exit_function(*state);
    TlsSetValue(s.tls, nullptr);
    delete state;
}

slots::slots() : fls(FlsAlloc(&on_exit)) {
    win32_state_slot.store(tls, std::memory_order_relaxed);
}

// Called by exit() on the thread that calls it.
int __cdecl on_process_exit() {
    if (auto* state = static_cast<thread_state*>(TlsGetValue(the_slots().tls)))
        if (exit_function) {
            state->process_ending = true;
            exit_function(*state);
        }
    return 0;
}

// The run-time's own table, the one exit() runs: a DLL's atexit() would
// register in the DLL's table, which runs only when the DLL is unloaded. The
// library stays loaded from then on, so that the hook never dangles.
void hook_process_exit() noexcept {
    HMODULE self;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&on_process_exit), &self))
        return;
#ifdef _UCRT
    using registrar = int(__cdecl*)(void(__cdecl*)());
    auto const crt_atexit = reinterpret_cast<registrar>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ucrtbase.dll"), "_crt_atexit")));
    if (crt_atexit)
        crt_atexit([] { on_process_exit(); });
#else
    using registrar = _onexit_t(__cdecl*)(_onexit_t);
    auto const crt_onexit = reinterpret_cast<registrar>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "_onexit")));
    if (crt_onexit)
        crt_onexit(&on_process_exit);
#endif
}

} // namespace

thread_state& win32_slow_thread_state() noexcept {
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
    static bool const hooked = (hook_process_exit(), true);
    (void)hooked;
}

} // namespace quill::fibers::detail
