// Attaching the just-in-time debugger, against stand-ins for the system:
// under Wine the real command would start winedbg, and the failures (no
// AeDebug key, no value, a command that does not start) cannot be arranged
// without changing the prefix for everyone.
#include "minitest.hpp"

#include "execution_monitor/platform/win32/debug_jit.hpp"

#include <string>

namespace {

using quill::debug::platform::jit_system;

// What the stand-ins were asked and what they answer.
struct fake_system {
    // The defaults describe a system on which attaching succeeds, so a case changes just the one
    // answer it is about.
    bool debugger_present = false;
    LONG open_result = ERROR_SUCCESS;
    LONG query_result = ERROR_SUCCESS;
    DWORD value_type = REG_SZ;
    std::string value = "dbg.exe -p %ld -e %ld";
    BOOL process_started = TRUE;
    DWORD wait_result = WAIT_OBJECT_0;

    // The two "open" counters rise with each opening and fall with each closing. Zero at the end
    // means that everything acquired was released once.
    int events_created = 0;
    int keys_open = 0;
    int handles_open = 0;
    int waits = 0;
    std::string command_line;
};

fake_system fake;

// Never a real handle, only compared and printed: 0x1e4 is 484 in decimal, the number expected in
// the command line.
HANDLE const event_handle = reinterpret_cast<HANDLE>(0x1e4);
HKEY const key_handle = reinterpret_cast<HKEY>(0x4c);

BOOL WINAPI is_debugger_present() {
    return fake.debugger_present;
}
LONG WINAPI reg_open_key(HKEY, LPCSTR path, PHKEY key) {
    // Another path is answered as not found, so asking for the wrong key shows up as a failed
    // attach.
    if (std::string(path) != "Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug" ||
        fake.open_result != ERROR_SUCCESS)
        return fake.open_result != ERROR_SUCCESS ? fake.open_result : ERROR_FILE_NOT_FOUND;
    *key = key_handle;
    ++fake.keys_open;
    return ERROR_SUCCESS;
}
LONG WINAPI reg_query_value_ex(HKEY, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                               LPDWORD size) {
    if (std::string(name) != "Debugger" || fake.query_result != ERROR_SUCCESS)
        return fake.query_result != ERROR_SUCCESS ? fake.query_result : ERROR_FILE_NOT_FOUND;
    // Registry text is measured with its terminating null: the default command has 21 characters
    // and needs 22 bytes.
    DWORD const needed = static_cast<DWORD>(fake.value.size() + 1);
    if (needed > *size)
        return ERROR_MORE_DATA;
    fake.value.copy(reinterpret_cast<char*>(data), fake.value.size());
    data[fake.value.size()] = 0;
    *size = needed;
    *type = fake.value_type;
    return ERROR_SUCCESS;
}
LONG WINAPI reg_close_key(HKEY) {
    --fake.keys_open;
    return ERROR_SUCCESS;
}
HANDLE WINAPI create_event(LPSECURITY_ATTRIBUTES attributes, BOOL manual, BOOL initial, LPCSTR) {
    // The event has to be inheritable, since the debugger receives it as a number on its command
    // line. It must start unsignalled, or the wait would end before the debugger had attached.
    MINITEST_CHECK(attributes && attributes->bInheritHandle && manual && !initial);
    ++fake.events_created;
    ++fake.handles_open;
    return event_handle;
}
BOOL WINAPI create_process(LPCSTR, LPSTR command, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL inherit, DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA,
                           LPPROCESS_INFORMATION process) {
    // Recorded before the outcome is decided, so an empty command_line afterwards proves that no
    // start was even attempted.
    fake.command_line = command;
    // Without inheritance the event's number would mean nothing in the started process.
    MINITEST_CHECK(inherit);
    if (!fake.process_started)
        return FALSE;
    process->hProcess = reinterpret_cast<HANDLE>(0x100);
    process->hThread = reinterpret_cast<HANDLE>(0x104);
    // A started process brings two handles, and the caller must close both as well as the event.
    fake.handles_open += 2;
    return TRUE;
}
DWORD WINAPI wait_for_single_object(HANDLE handle, DWORD timeout) {
    // The wait is for the debugger's signal on the event, not for the end of its process, and has
    // no time limit.
    MINITEST_CHECK(handle == event_handle && timeout == INFINITE);
    ++fake.waits;
    return fake.wait_result;
}
BOOL WINAPI close_handle(HANDLE) {
    --fake.handles_open;
    return TRUE;
}
DWORD WINAPI get_current_process_id() {
    return 1234;
}

// The initializers are positional and must follow the order of jit_system's members.
jit_system const stand_ins = {&is_debugger_present,    &reg_open_key, &reg_query_value_ex,
                              &reg_close_key,          &create_event, &create_process,
                              &wait_for_single_object, &close_handle, &get_current_process_id};

// Copying the setup also sets the counters back to zero. Results are then read from fake, since
// setup itself stays as it was.
bool attach(fake_system const& setup) {
    fake = setup;
    return quill::debug::platform::attach_jit_debugger(stand_ins);
}

void check_nothing_left_open() {
    MINITEST_CHECK_EQUAL(fake.handles_open, 0);
    MINITEST_CHECK_EQUAL(fake.keys_open, 0);
}

} // namespace

// The two %ld take the process id and the event in that order: 1234 from get_current_process_id,
// and 0x1e4 printed as 484.
MINITEST_CASE(the_command_is_started_and_waited_for) {
    MINITEST_CHECK(attach(fake_system{}));
    MINITEST_CHECK_EQUAL(fake.command_line, std::string("dbg.exe -p 1234 -e 484"));
    MINITEST_CHECK_EQUAL(fake.waits, 1);
    check_nothing_left_open();
}

MINITEST_CASE(under_a_debugger_nothing_is_created) {
    fake_system setup;
    setup.debugger_present = true;
    MINITEST_CHECK(!attach(setup));
    MINITEST_CHECK_EQUAL(fake.events_created, 0);
    MINITEST_CHECK(fake.command_line.empty());
}

MINITEST_CASE(without_the_key_or_its_value_nothing_is_started) {
    fake_system no_key;
    no_key.open_result = ERROR_FILE_NOT_FOUND;
    fake_system no_value;
    no_value.query_result = ERROR_FILE_NOT_FOUND;
    // The value exists and reads successfully here. Only its type is wrong, so the type must be
    // checked as well as the result.
    fake_system not_text;
    not_text.value_type = REG_DWORD;
    for (fake_system const& setup : {no_key, no_value, not_text}) {
        MINITEST_CHECK(!attach(setup));
        MINITEST_CHECK(fake.command_line.empty());
        check_nothing_left_open();
    }
}

MINITEST_CASE(without_the_registry_functions_nothing_is_started) {
    jit_system missing = stand_ins;
    // A null pointer stands for a function the system does not offer, and it must be noticed
    // before the call.
    missing.reg_query_value_ex = nullptr;
    // The helper attach passes the full table, so this case resets fake itself.
    fake = fake_system{};
    MINITEST_CHECK(!quill::debug::platform::attach_jit_debugger(missing));
    MINITEST_CHECK(fake.command_line.empty());
    check_nothing_left_open();
}

// The event must exist before the command can name it, so it is already open when the start fails
// and still has to be closed.
MINITEST_CASE(a_command_that_does_not_start_is_not_waited_for) {
    fake_system setup;
    setup.process_started = FALSE;
    MINITEST_CHECK(!attach(setup));
    MINITEST_CHECK_EQUAL(fake.waits, 0);
    check_nothing_left_open();
}

// The process did start, so three handles are open when the wait fails: the event, the process and
// the thread.
MINITEST_CASE(a_failed_wait_is_no_attach) {
    fake_system setup;
    setup.wait_result = WAIT_FAILED;
    MINITEST_CHECK(!attach(setup));
    check_nothing_left_open();
}

// The command serves as a format for two numbers. %s would take a number for an address, and a
// third %ld would have no argument. The long one has 8 + 180 + 14 = 202 characters before its
// numbers are filled in.
MINITEST_CASE(unsafe_or_oversized_commands_are_not_started) {
    fake_system text_conversion;
    text_conversion.value = "dbg.exe %s %ld";
    fake_system three_numbers;
    three_numbers.value = "dbg.exe %ld %ld %ld";
    fake_system too_long;
    too_long.value = "dbg.exe " + std::string(180, 'x') + " -p %ld -e %ld";
    for (fake_system const& setup : {text_conversion, three_numbers, too_long}) {
        MINITEST_CHECK(!attach(setup));
        MINITEST_CHECK(fake.command_line.empty());
        check_nothing_left_open();
    }
}

MINITEST_MAIN()
