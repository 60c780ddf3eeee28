// The header a test module includes: declaring test cases and suites,
// fixtures and decorators, the checking macros, and (with QUILL_TEST_MODULE
// defined) the module's main.
//
// It names the test tree and the framework without defining them, to keep
// the compile of a test source short. A source that walks the tree, builds
// units by hand (QUILL_TEST_CASE, QUILL_TEST_SUITE) or talks to the framework
// includes quill/test/framework.hpp; parameterised and typed test cases
// (QUILL_PARAM_TEST_CASE, QUILL_TYPED_TEST_CASE and their data sources) are
// in quill/test/tree/parameterized.hpp.
#ifndef QUILL_TEST_UNIT_TEST_HPP
#define QUILL_TEST_UNIT_TEST_HPP

#include <quill/test/test_tools.hpp>
#include <quill/test/tree/typed.hpp>
#include <quill/test/unit_test_module.hpp>
#include <quill/test/unit_test_suite.hpp>

#endif
