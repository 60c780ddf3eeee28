/*
 * Runs a program's main function under an execution monitor and turns the outcome into an exit
 * code. A result of 0 stays 0, another result becomes 1, and an execution_exception becomes 200.
 * Details go to standard output and the verdict to standard error.
 */
#include <quill/program_monitor/prg_exec_monitor.hpp>
#include <quill/test/execution_monitor.hpp>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace quill {

namespace {

// Packs the function and its arguments into the call without parameters that the monitor executes.
struct cpp_main_caller {
    int (*main_function)(int, char**);
    int argc;
    char** argv;

    int operator()() const { return main_function(argc, argv); }
};

// Only the exact text "no" counts, so an unset variable leaves the feature on.
bool is_no(char const* name) {
    char const* value = std::getenv(name);
    return value && std::strcmp(value, "no") == 0;
}

} // namespace

int prg_exec_monitor_main(int (*cpp_main)(int, char**), int argc, char** argv) {
    bool const catch_system_errors = !is_no("QUILL_TEST_CATCH_SYSTEM_ERRORS");

    int result_code = 0;
    try {
        execution_monitor monitor;
        monitor.catch_system_errors = catch_system_errors;
        int const result = monitor.execute(cpp_main_caller{cpp_main, argc, argv});
        if (result == 0) {
            // This switches off the success message, not the error reports.
            if (is_no("QUILL_PRG_MON_CONFIRM"))
                return 0;
            std::cerr << std::flush;
            std::cerr << "no errors detected" << std::endl;
            return 0;
        }
        std::cout << "\n**** error return code: " << result << std::endl;
        result_code = 1;
    } catch (execution_exception const& e) {
        std::cout << "\n**** exception(" << static_cast<int>(e.failure()) << "): " << e.message()
                  << std::endl;
        result_code = 200;
    }
    std::cerr << "******** errors detected; see standard output for details ********" << std::endl;
    return result_code;
}

} // namespace quill
