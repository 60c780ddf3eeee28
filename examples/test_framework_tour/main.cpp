// A test module in several files with its own main: this file names the
// module and, with "-- --tap" after the framework's arguments, replaces the
// console log with the TAP formatter of tap_formatter.hpp.
// [own_main]
#define QUILL_TEST_MODULE framework_tour
#define QUILL_TEST_NO_MAIN
#include <quill/test/framework.hpp>
#include <quill/test/unit_test.hpp>

#include "tap_formatter.hpp"

#include <string>

namespace ut = quill::unit_test;

// Runs after the command line is read and the loggers are set up, before any
// test: the place to change the log or register observers.
static bool init_tour() {
    ut::master_test_suite_t const& master = ut::framework::master_test_suite();
    for (int i = 1; i < master.arg_count; ++i)
        if (std::string(master.arg_values[i]) == "--tap")
            ut::unit_test_log_t::instance().set_formatter(new tour::tap_formatter);
    return true;
}

int main(int argc, char* argv[]) {
    return ut::unit_test_main(&init_tour, argc, argv);
}
// [own_main]
