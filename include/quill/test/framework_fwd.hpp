// The framework calls a test source makes most, without the framework's
// header: the master suite, the current unit and the observers. The unit
// classes they return are complete in quill/test/framework.hpp (which
// includes the test tree); a source that reads their members includes it.
#ifndef QUILL_TEST_FRAMEWORK_FWD_HPP
#define QUILL_TEST_FRAMEWORK_FWD_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/test_unit_fwd.hpp>

namespace quill::unit_test {

class test_observer;

namespace framework {

// Whether a run is going on.
QUILL_TEST_DECL bool test_in_progress();

// The root of the tree, named by QUILL_TEST_MODULE.
QUILL_TEST_DECL master_test_suite_t& master_test_suite();

// The unit whose fixtures or body run now (the run's root during the run's
// start and finish notifications).
QUILL_TEST_DECL test_unit const& current_test_unit();
// The running test case, and its id.
QUILL_TEST_DECL test_case const& current_test_case();
QUILL_TEST_DECL unit_id current_test_case_id();

// Adds an observer to the run's notifications; the framework keeps a
// reference, not a copy. Registering twice is registering once.
QUILL_TEST_DECL void register_observer(test_observer& to);
// Removes it (nothing happens if it is not registered).
QUILL_TEST_DECL void deregister_observer(test_observer& to);

} // namespace framework
} // namespace quill::unit_test

#endif
