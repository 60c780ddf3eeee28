// Debugger support on Windows: the presence query and the registry functions
// are looked up by name once at load; attaching starts the system's
// just-in-time debugger (the AeDebug command) and waits for its signal.
#include "execution_monitor/platform/win32/debug_jit.hpp"
#include "execution_monitor/debug_platform.hpp"
#include "execution_monitor/platform/win32/monitor_seh.hpp"

#include <cstdint>
#include <cstdio>
#include <windows.h>

namespace quill::debug::platform {

namespace {

template <class F>
F lookup(char const* module_name, char const* function_name) noexcept {
    HMODULE module = GetModuleHandleA(module_name);
    if (!module)
        module = LoadLibraryA(module_name);
    if (!module)
        return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, function_name)));
}

jit_system resolve_system() noexcept {
    jit_system system = {};
    system.is_debugger_present =
        lookup<decltype(system.is_debugger_present)>("kernel32", "IsDebuggerPresent");
    system.reg_open_key = lookup<decltype(system.reg_open_key)>("advapi32", "RegOpenKeyA");
    system.reg_query_value_ex =
        lookup<decltype(system.reg_query_value_ex)>("advapi32", "RegQueryValueExA");
    system.reg_close_key = lookup<decltype(system.reg_close_key)>("advapi32", "RegCloseKey");
    system.create_event = &CreateEventA;
    system.create_process = &CreateProcessA;
    system.wait_for_single_object = &WaitForSingleObject;
    system.close_handle = &CloseHandle;
    system.get_current_process_id = &GetCurrentProcessId;
    return system;
}

// Resolved during static initialisation, read-only afterwards.
jit_system const system_functions = resolve_system();

bool debugger_present(jit_system const& system) noexcept {
    return system.is_debugger_present && system.is_debugger_present() != 0;
}

// The system's just-in-time debugger command, a format with two integer
// conversions (process id, event handle).
bool read_debugger_command(jit_system const& system, char (&command)[200]) noexcept {
    if (!system.reg_open_key || !system.reg_query_value_ex || !system.reg_close_key)
        return false;
    HKEY key = nullptr;
    if (system.reg_open_key(HKEY_LOCAL_MACHINE,
                            "Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug",
                            &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = sizeof command;
    LONG const queried = system.reg_query_value_ex(key, "Debugger", nullptr, &type,
                                                   reinterpret_cast<LPBYTE>(command), &size);
    bool const closed = system.reg_close_key(key) == ERROR_SUCCESS;
    if (queried != ERROR_SUCCESS || !closed || type != REG_SZ)
        return false;
    // Registry text need not be terminated; a full buffer without a terminator
    // is a command that did not fit.
    if (size > 0 && command[size - 1] == '\0')
        return true;
    if (size >= sizeof command)
        return false;
    command[size] = '\0';
    return true;
}

// The format comes from the registry: it must ask for at most two integers
// before it is handed to the formatter.
bool is_two_integer_format(char const* format) noexcept {
    int conversions = 0;
    for (char const* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (*++p == '%')
            continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        int longs = 0;
        while (*p == 'l') {
            ++longs;
            ++p;
        }
        if (longs > 1 || (*p != 'd' && *p != 'i' && *p != 'u' && *p != 'x' && *p != 'X'))
            return false;
        ++conversions;
    }
    return conversions <= 2;
}

LONG ask_system(EXCEPTION_POINTERS* exception, void*) {
    return UnhandledExceptionFilter(exception);
}

LONG handle_everything(EXCEPTION_POINTERS*, void*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

void break_here(void*) {
    DebugBreak();
}

// The breakpoint inside two guarded regions: the inner one lets the system
// choose between debugging and ending the program.
void break_asking_the_system(void* declined) {
    quill_seh_call call{&break_here, nullptr, &ask_system, nullptr, nullptr};
    if (quill_seh_guarded_call(&call) != 0)
        *static_cast<bool*>(declined) = true;
}

} // namespace

bool attach_jit_debugger(jit_system const& system) noexcept {
    if (debugger_present(system))
        return false;

    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    HANDLE const attached = system.create_event(&attributes, TRUE, FALSE, nullptr);
    if (!attached)
        return false;

    bool ok = false;
    char format[200];
    char command[200];
    if (read_debugger_command(system, format) && is_two_integer_format(format)) {
        int const length =
            std::snprintf(command, sizeof command, format,
                          static_cast<unsigned long>(system.get_current_process_id()),
                          static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(attached)));
        // A command cut short would start something else.
        ok = length >= 0 && static_cast<std::size_t>(length) < sizeof command;
    }
    if (ok) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process = {};
        ok = system.create_process(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &startup, &process) != 0;
        if (ok) {
            ok = system.wait_for_single_object(attached, INFINITE) == WAIT_OBJECT_0;
            system.close_handle(process.hThread);
            system.close_handle(process.hProcess);
        }
    }
    system.close_handle(attached);
    return ok;
}

bool under_debugger() noexcept {
    return debugger_present(system_functions);
}

void debugger_break() noexcept {
    if (!under_debugger()) {
        bool declined = false;
        quill_seh_call call{&break_asking_the_system, &declined, &handle_everything, nullptr,
                            nullptr};
        quill_seh_guarded_call(&call);
        if (declined)
            return;
    }
    DebugBreak();
}

bool attach_debugger(bool break_after_attach) noexcept {
    bool const attached = attach_jit_debugger(system_functions);
    if (attached && break_after_attach)
        debugger_break();
    return attached;
}

std::string set_debugger(cstring, dbg_starter) {
    return std::string();
}

} // namespace quill::debug::platform
