// What the run loop tells the subcases of the test case it executes.
#ifndef QUILL_SRC_TEST_TREE_SUBCASE_TRACKER_HPP
#define QUILL_SRC_TEST_TREE_SUBCASE_TRACKER_HPP

namespace quill::unit_test::impl {

// A new test case begins: no subcase of it is known yet.
void subcases_begin_case();
// Before each execution of the case's body.
void subcases_begin_execution();
// After it, however it ended: whether a path is left that another execution
// would take.
bool subcases_end_execution();
// The case is over: subcases met from now on are not tracked.
void subcases_end_case();

} // namespace quill::unit_test::impl

#endif
