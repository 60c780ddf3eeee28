// Unhandled structured exceptions, the abort signal (which the run-time
// raises for abort() and which no exception handler sees), SIGTERM and the
// console's control events (Ctrl+C, Ctrl+Break, the console closed, the user
// logging off, the system shutting down). Each hands on to what was
// installed before. A stack overflow leaves too little stack for the walk of
// the frames that would bring it to the filter (Wine cannot even start it on
// a main thread): the execution monitor's vectored handler, which runs
// first, tells the last words of one that no guarded call captures (see
// process_faults.hpp).
#include "test/run_end/fatal_faults.hpp"

#include "execution_monitor/process_faults.hpp"

#include <windows.h>

#include <csignal>

namespace quill::unit_test::framework::impl::fatal_faults {

namespace {

last_words callback = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
void (*previous_abort)(int) = SIG_DFL;
void (*previous_term)(int) = SIG_DFL;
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

bool is_handler(void (*h)(int)) noexcept {
    return h != SIG_DFL && h != SIG_IGN && h != SIG_ERR;
}

extern "C" void on_abort_signal(int signo) {
    if (last_words const f = callback)
        f("aborted");
    if (is_handler(previous_abort))
        previous_abort(signo);
}

// The run-time ends the process with exit code 3 once the handler returns,
// as it does for an unhandled SIGTERM.
extern "C" void on_term_signal(int signo) {
    if (last_words const f = callback)
        f("terminated by signal SIGTERM");
    if (is_handler(previous_term)) {
        previous_term(signo);
        return;
    }
    ExitProcess(3);
}

// Called on a thread of its own; the process ends once it returns true for
// the closing events, or by ExitProcess for the others.
BOOL WINAPI on_console_event(DWORD event) {
    char const* reason = nullptr;
    switch (event) {
    case CTRL_C_EVENT:
        reason = "terminated by console control event CTRL_C";
        break;
    case CTRL_BREAK_EVENT:
        reason = "terminated by console control event CTRL_BREAK";
        break;
    case CTRL_CLOSE_EVENT:
        reason = "terminated by console control event CTRL_CLOSE";
        break;
    case CTRL_LOGOFF_EVENT:
        reason = "terminated by console control event CTRL_LOGOFF";
        break;
    case CTRL_SHUTDOWN_EVENT:
        reason = "terminated by console control event CTRL_SHUTDOWN";
        break;
    default:
        return FALSE;
    }
    last_words const f = callback;
    if (f == nullptr)
        return FALSE;
    f(reason);
    // The exit code a console process gets from an unhandled Ctrl+C.
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

} // namespace

void install(last_words on_fault) noexcept {
    callback = on_fault;
    previous_filter = SetUnhandledExceptionFilter(&on_unhandled_exception);
    previous_abort = std::signal(SIGABRT, &on_abort_signal);
    previous_term = std::signal(SIGTERM, &on_term_signal);
    if (previous_term == SIG_IGN)
        std::signal(SIGTERM, SIG_IGN);
    SetConsoleCtrlHandler(&on_console_event, TRUE);
    ::quill::detail::monitor_platform::hold_process_handlers(on_fault);
    installed = true;
    // The run's own thread, on its own stack.
    ::quill::detail::monitor_platform::prepare_this_thread();
}

void remove() noexcept {
    if (!installed)
        return;
    ::quill::detail::monitor_platform::release_process_handlers();
    SetConsoleCtrlHandler(&on_console_event, FALSE);
    SetUnhandledExceptionFilter(previous_filter);
    std::signal(SIGABRT, previous_abort == SIG_ERR ? SIG_DFL : previous_abort);
    std::signal(SIGTERM, previous_term == SIG_ERR ? SIG_DFL : previous_term);
    installed = false;
    callback = nullptr;
}

// Other threads keep the system's own reserve for the overflow's vectored
// handler, which needs little: the guarantee acts on whatever stack the
// thread's block names at the call, and a thread that runs test code may be
// running a fiber then (a context switch moves the stack bounds there), whose
// stack the guarantee must not touch.
void prepare_this_thread() noexcept {}

wakeup::wakeup() noexcept : m_handle(CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr)) {
    static_cast<void>(m_storage);
}

wakeup::~wakeup() {
    if (m_handle != nullptr)
        CloseHandle(m_handle);
}

void wakeup::post() noexcept {
    if (m_handle != nullptr)
        ReleaseSemaphore(m_handle, 1, nullptr);
}

void wakeup::wait() noexcept {
    if (m_handle == nullptr) {
        Sleep(1);
        return;
    }
    WaitForSingleObject(m_handle, INFINITE);
}

namespace {
struct thread_exit_release {
    void (*release)(void*);
    void* what;
};

// A fiber-local slot's callback runs when the thread ends, before the
// run-time takes the thread's emulated thread-locals down.
void WINAPI on_thread_exit(void* data) {
    auto* const entry = static_cast<thread_exit_release*>(data);
    if (entry == nullptr)
        return;
    entry->release(entry->what);
    HeapFree(GetProcessHeap(), 0, entry);
}
} // namespace

void release_at_thread_exit(void (*release)(void*), void* what) noexcept {
    static DWORD const slot = FlsAlloc(&on_thread_exit);
    if (slot == FLS_OUT_OF_INDEXES)
        return;
    auto* entry = static_cast<thread_exit_release*>(FlsGetValue(slot));
    if (entry == nullptr) {
        entry = static_cast<thread_exit_release*>(
            HeapAlloc(GetProcessHeap(), 0, sizeof(thread_exit_release)));
        if (entry == nullptr || !FlsSetValue(slot, entry)) {
            if (entry != nullptr)
                HeapFree(GetProcessHeap(), 0, entry);
            return;
        }
    }
    entry->release = release;
    entry->what = what;
}

void pause_briefly(unsigned microseconds) noexcept {
    // Below a millisecond: give up the time slice only.
    Sleep(microseconds < 1000 ? 0 : microseconds / 1000);
}

void serialize_threads() noexcept {
    FlushProcessWriteBuffers();
}

void prepare_serialize_threads() noexcept {}

} // namespace quill::unit_test::framework::impl::fatal_faults
