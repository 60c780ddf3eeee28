// The header a test module includes: declaring test cases and suites, the
// checking macros, and (with QUILL_TEST_MODULE defined) the module's main.
#ifndef QUILL_TEST_UNIT_TEST_HPP
#define QUILL_TEST_UNIT_TEST_HPP

#include <quill/test/test_tools.hpp>
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test_module.hpp>
#include <quill/test/unit_test_suite.hpp>

#endif
