// The system calls the just-in-time attach goes through, so that the attach
// can also run against stand-ins.
#ifndef QUILL_SRC_TEST_PLATFORM_WIN32_DEBUG_JIT_HPP
#define QUILL_SRC_TEST_PLATFORM_WIN32_DEBUG_JIT_HPP

#include <windows.h>

namespace quill::debug::platform {

struct jit_system {
    // Looked up by name; null when unavailable.
    BOOL(WINAPI* is_debugger_present)();
    LONG(WINAPI* reg_open_key)(HKEY, LPCSTR, PHKEY);
    LONG(WINAPI* reg_query_value_ex)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    LONG(WINAPI* reg_close_key)(HKEY);
    // Always there.
    HANDLE(WINAPI* create_event)(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR);
    BOOL(WINAPI* create_process)
    (LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
     LPSTARTUPINFOA, LPPROCESS_INFORMATION);
    DWORD(WINAPI* wait_for_single_object)(HANDLE, DWORD);
    BOOL(WINAPI* close_handle)(HANDLE);
    DWORD(WINAPI* get_current_process_id)();
};

// Starts the AeDebug debugger command for this process and waits for it to
// signal that it is attached. False, with every handle closed, when it cannot.
bool attach_jit_debugger(jit_system const& system) noexcept;

} // namespace quill::debug::platform

#endif
