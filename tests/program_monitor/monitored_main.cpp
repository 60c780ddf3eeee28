// A program whose real main runs under prg_exec_monitor_main; the first
// argument chooses what that main does.
#include <quill/program_monitor/prg_exec_monitor.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// The fault is the point: the undefined-behaviour sanitizer must let the
// processor raise it.
[[gnu::no_sanitize_undefined, gnu::noinline]] void write_null() {
    int volatile* volatile null = nullptr;
    *null = 1;
}

int cpp_main(int argc, char** argv) {
    char const* action = argc > 1 ? argv[1] : "";
    std::printf("cpp_main: %s\n", action);
    std::fflush(stdout);
    if (std::strcmp(action, "return_0") == 0)
        return 0;
    if (std::strcmp(action, "return_3") == 0)
        return 3;
    if (std::strcmp(action, "throw_string") == 0)
        throw std::string("x");
    if (std::strcmp(action, "null_dereference") == 0) {
        write_null();
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // A fault nobody handles ends the process with its code, without starting
    // the just-in-time debugger.
    SetUnhandledExceptionFilter(
        [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
#endif
    return quill::prg_exec_monitor_main(&cpp_main, argc, argv);
}
