// Runs the checks of light_checks.cpp, which include no stream header.
#define QUILL_TEST_MODULE light_checks
#include <quill/test/unit_test.hpp>

#include "light_checks.hpp"

QUILL_AUTO_TEST_CASE(values) {
    light_values();
}

QUILL_AUTO_TEST_CASE(tools) {
    light_tools();
}
