// Faults as structured exceptions: the call runs in a frame whose filter asks
// the monitor about every exception raised below it. A stack overflow leaves
// too little stack to walk the frames on, so while a call is guarded a
// vectored handler, which runs before that walk, takes it instead and resumes
// at the guarded frame directly.
#include "execution_monitor/monitor_platform.hpp"
#include "execution_monitor/platform/win32/monitor_seh.hpp"

#include <malloc.h>

namespace quill::detail::monitor_platform {

namespace {

struct filter_binding {
    fault_filter filter;
    void* context;
    std::uint32_t captured_code;
};

struct active_call {
    quill_seh_call* call;
    active_call* outer;
};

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

LONG WINAPI take_stack_overflow(EXCEPTION_POINTERS* exception) {
    active_call const* active = current_call;
    if (exception->ExceptionRecord->ExceptionCode != static_cast<DWORD>(STATUS_STACK_OVERFLOW) ||
        !active || !active->call->frame)
        return EXCEPTION_CONTINUE_SEARCH;
    quill_seh_call const& call = *active->call;
    LONG const decision = call.filter(exception, call.filter_context);
    if (decision == EXCEPTION_EXECUTE_HANDLER) {
        // The landing restores the callee-saved registers of the guarded frame.
        exception->ContextRecord->Rsp = reinterpret_cast<DWORD64>(call.frame);
        exception->ContextRecord->Rip = reinterpret_cast<DWORD64>(quill_seh_landing);
        exception->ContextRecord->Rax = 1;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return decision;
}

class overflow_handler {
public:
    explicit overflow_handler(bool install) noexcept
        : m_handle(install ? AddVectoredExceptionHandler(1, &take_stack_overflow) : nullptr) {}
    ~overflow_handler() {
        if (m_handle)
            RemoveVectoredExceptionHandler(m_handle);
    }
    overflow_handler(overflow_handler const&) = delete;
    overflow_handler& operator=(overflow_handler const&) = delete;

private:
    void* m_handle;
};

class activation {
public:
    explicit activation(quill_seh_call& call) noexcept : m_active{&call, current_call} {
        current_call = &m_active;
    }
    ~activation() { current_call = m_active.outer; }
    activation(activation const&) = delete;
    activation& operator=(activation const&) = delete;

private:
    active_call m_active;
};

} // namespace

bool guarded_call(void (*body)(void*), void* arg, guard_settings const& settings,
                  fault_filter filter, void* filter_context) {
    filter_binding binding{filter, filter_context, 0};
    quill_seh_call call{body, arg, &filter_exception, &binding, nullptr};
    overflow_handler const overflow(settings.catch_system_errors);
    activation const active(call);
    if (quill_seh_guarded_call(&call) == 0)
        return true;
    // The overflow used up the guard page; put it back for the next one.
    if (binding.captured_code == code::stack_overflow)
        _resetstkoflw();
    return false;
}

// Handlers run on the faulting thread's own stack here.
std::size_t alt_stack_size() noexcept {
    return 0;
}

} // namespace quill::detail::monitor_platform
