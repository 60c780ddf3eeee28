// The start of a program that runs one case of its table per process, the
// case named on the command line: a fault nobody handles ends the process
// with its code (on Windows, without starting the just-in-time debugger).
#ifndef QUILL_TESTS_EXECUTION_MONITOR_ONE_CASE_PER_PROCESS_HPP
#define QUILL_TESTS_EXECUTION_MONITOR_ONE_CASE_PER_PROCESS_HPP

#include <cstddef>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

// The case named by argv[1], its name printed; null (the reason on standard
// error) when there is none.
template <class Case, std::size_t N>
Case const* named_case(int argc, char** argv, Case const (&cases)[N]) {
#if defined(_WIN32)
    SetUnhandledExceptionFilter(
        [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
#endif
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <case>\n", argv[0]);
        return nullptr;
    }
    for (auto const& c : cases) {
        if (std::strcmp(c.name, argv[1]) == 0) {
            std::printf("case: %s\n", c.name);
            std::fflush(stdout);
            return &c;
        }
    }
    std::fprintf(stderr, "no case named %s\n", argv[1]);
    return nullptr;
}

#endif
