// The header a test module includes: declaring test cases and suites,
// subcases, fixtures and decorators, typed test cases, the checking macros,
// the framework calls a test makes most (the master suite, the current unit,
// observers) and (with QUILL_TEST_MODULE defined) the module's main.
//
// It names the test tree and the framework without defining them, to keep
// the compile of a test source short. A source that reads the members of the
// tree's units, builds units by hand (QUILL_TEST_CASE, QUILL_TEST_SUITE) or
// talks to the framework beyond framework_fwd.hpp includes
// quill/test/framework.hpp. Value-parameterised cases (QUILL_PARAM_TEST_CASE)
// are declared here, and their data sources are in
// quill/test/tree/parameterized.hpp, which a source declaring them includes;
// without it, the first error names that header.
#ifndef QUILL_TEST_UNIT_TEST_HPP
#define QUILL_TEST_UNIT_TEST_HPP

#include <quill/test/framework_fwd.hpp>
#include <quill/test/test_tools.hpp>
#include <quill/test/tree/param_macros.hpp>
#include <quill/test/tree/typed.hpp>
#include <quill/test/unit_test_module.hpp>
#include <quill/test/unit_test_suite.hpp>

#endif
