// Faults as structured exceptions: the call runs in a frame whose filter asks
// the monitor about every exception raised below it. A stack overflow leaves
// too little stack to walk the frames on, so while a call is guarded a
// vectored handler, which runs before that walk, takes it instead and resumes
// at the guarded frame directly; an overflow that no call captures goes to
// the process's last words (see process_faults.hpp). The vectored handler is
// registered while anyone holds it (every guarded call, and the framework for
// a whole run).
#include "execution_monitor/monitor_platform.hpp"
#include "execution_monitor/platform/win32/monitor_seh.hpp"
#include "execution_monitor/process_faults.hpp"

#include <atomic>
#include <malloc.h>
#include <mutex>

namespace quill::detail::monitor_platform {

namespace {

struct filter_binding {
    fault_filter filter;
    void* context;
    std::uint32_t captured_code;
};

struct active_call {
    quill_seh_call* call;
    void* stack_base; // of the stack the call was made on
    active_call* outer;
};

// The StackBase field of the thread's information block (NT_TIB at gs:0),
// which a fiber switch keeps up to date.
void* current_stack_base() noexcept {
    void* base = nullptr;
    __asm__("movq %%gs:8, %0" : "=r"(base));
    return base;
}

// The innermost guarded call of this thread.
thread_local active_call* current_call = nullptr;

LONG filter_exception(EXCEPTION_POINTERS* exception, void* context) {
    auto& binding = *static_cast<filter_binding*>(context);
    EXCEPTION_RECORD const& record = *exception->ExceptionRecord;
    fault_info fault;
    fault.code = static_cast<std::uint32_t>(record.ExceptionCode);
    if (fault.code == code::access_violation && record.NumberParameters == 2) {
        fault.access_known = true;
        fault.read = record.ExceptionInformation[0] == 0;
        fault.address = reinterpret_cast<void*>(record.ExceptionInformation[1]);
    }
    switch (binding.filter(fault, binding.context)) {
    case fault_action::capture:
        binding.captured_code = fault.code;
        return EXCEPTION_EXECUTE_HANDLER;
    case fault_action::resume:
        return EXCEPTION_CONTINUE_EXECUTION;
    case fault_action::pass_on:
        break;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Set while the framework's run end holds the handler; read in it.
std::atomic<last_words> process_last_words{nullptr};

LONG WINAPI take_stack_overflow(EXCEPTION_POINTERS* exception) {
    DWORD const code = exception->ExceptionRecord->ExceptionCode;
    if (code != static_cast<DWORD>(STATUS_STACK_OVERFLOW))
        return EXCEPTION_CONTINUE_SEARCH;
    active_call const* active = current_call;
    // An overflow of another stack (a fiber's, switched to inside the call)
    // is not the call's: its frames are not on the call's stack either.
    if (active && active->call->frame && active->stack_base == current_stack_base()) {
        quill_seh_call const& call = *active->call;
        LONG const decision = call.filter(exception, call.filter_context);
        if (decision == EXCEPTION_EXECUTE_HANDLER) {
            // The landing restores the callee-saved registers of the guarded
            // frame.
            exception->ContextRecord->Rsp = reinterpret_cast<DWORD64>(call.frame);
            exception->ContextRecord->Rip = reinterpret_cast<DWORD64>(quill_seh_landing);
            exception->ContextRecord->Rax = 1;
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        if (decision != EXCEPTION_CONTINUE_SEARCH)
            return decision;
    }
    // Not captured: no filter further up could run on what is left of the
    // stack. The process ends with the overflow's code, as it would have.
    if (last_words const f = process_last_words.load()) {
        f("unhandled exception code 0xC00000FD");
        TerminateProcess(GetCurrentProcess(), code);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

std::mutex registration_lock;
unsigned registration_holders = 0;
void* registration = nullptr;

class activation {
public:
    explicit activation(quill_seh_call& call) noexcept
        : m_active{&call, current_stack_base(), current_call} {
        current_call = &m_active;
    }
    ~activation() { current_call = m_active.outer; }
    activation(activation const&) = delete;
    activation& operator=(activation const&) = delete;

private:
    active_call m_active;
};

} // namespace

// The handler stack is not needed here: the system keeps a reserve on the
// thread's stack for the overflow handling.
handler_hold::handler_hold(bool handlers, bool) noexcept
    : m_handlers(handlers), m_handler_stack(false) {
    if (!m_handlers)
        return;
    std::lock_guard<std::mutex> const lock(registration_lock);
    if (registration_holders++ == 0)
        registration = AddVectoredExceptionHandler(1, &take_stack_overflow);
}

handler_hold::~handler_hold() {
    if (!m_handlers)
        return;
    std::lock_guard<std::mutex> const lock(registration_lock);
    if (--registration_holders == 0 && registration) {
        RemoveVectoredExceptionHandler(registration);
        registration = nullptr;
    }
}

void hold_process_handlers(last_words on_fault) noexcept {
    std::lock_guard<std::mutex> const lock(registration_lock);
    if (registration_holders++ == 0)
        registration = AddVectoredExceptionHandler(1, &take_stack_overflow);
    process_last_words.store(on_fault);
}

void release_process_handlers() noexcept {
    std::lock_guard<std::mutex> const lock(registration_lock);
    process_last_words.store(nullptr);
    if (--registration_holders == 0 && registration) {
        RemoveVectoredExceptionHandler(registration);
        registration = nullptr;
    }
}

// The filter of an overflowed stack runs in what the guarantee keeps free.
void prepare_this_thread() noexcept {
    static thread_local bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    ULONG size = 64 * 1024;
    SetThreadStackGuarantee(&size);
}

bool guarded_call(void (*body)(void*), void* arg, guard_settings const& settings,
                  fault_filter filter, void* filter_context) {
    filter_binding binding{filter, filter_context, 0};
    quill_seh_call call{body, arg, &filter_exception, &binding, nullptr};
    handler_hold const overflow(settings.catch_system_errors, settings.handler_stack);
    activation const active(call);
    if (quill_seh_guarded_call(&call) == 0)
        return true;
    // The overflow used up the guard page; put it back for the next one.
    if (binding.captured_code == code::stack_overflow)
        _resetstkoflw();
    return false;
}

} // namespace quill::detail::monitor_platform
