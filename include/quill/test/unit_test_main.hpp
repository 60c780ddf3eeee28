// The entry point a test module's main function calls: configuration, an
// optional pause for a debugger, then a listing of the tree or of its labels,
// or the run; returns the process result code and lets no exception escape.
#ifndef QUILL_TEST_UNIT_TEST_MAIN_HPP
#define QUILL_TEST_UNIT_TEST_MAIN_HPP

#include <quill/detail/config.hpp>
#include <quill/utils/basic_cstring.hpp>

namespace quill::unit_test {

// The module's initialisation function; false fails the setup.
using init_unit_test_func = bool (*)();

// Configures the framework from argc/argv and the environment, calls
// init_func, and lists or runs the tree; returns the module's result code
// (0, 200 or 201) and lets no exception escape.
QUILL_TEST_DECL int unit_test_main(init_unit_test_func init_func, int argc, char** argv);

namespace framework::impl {

// Sets the master suite's name, without surrounding double quotes (the
// module's QUILL_TEST_MODULE).
struct QUILL_TEST_DECL master_test_suite_name_setter {
    explicit master_test_suite_name_setter(cstring name);
};

} // namespace framework::impl

} // namespace quill::unit_test

#endif
