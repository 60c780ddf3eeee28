// Depth-first traversal of the test tree. Children are visited by index, so a
// visitor may remove the child it is at; children added meanwhile are not
// visited. Without ignore_status, disabled units are passed over.
#ifndef QUILL_TEST_TREE_TRAVERSE_HPP
#define QUILL_TEST_TREE_TRAVERSE_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/visitor.hpp>

namespace quill::unit_test {

// Visits the unit (given as a case, a suite or an id) and, for a suite,
// everything below it.
QUILL_TEST_DECL void traverse_test_tree(test_case const& tc, test_tree_visitor& v,
                                        bool ignore_status = false);
QUILL_TEST_DECL void traverse_test_tree(test_suite const& ts, test_tree_visitor& v,
                                        bool ignore_status = false);
QUILL_TEST_DECL void traverse_test_tree(unit_id id, test_tree_visitor& v,
                                        bool ignore_status = false);

// The same for a unit of either kind.
inline void traverse_test_tree(test_unit const& tu, test_tree_visitor& v,
                               bool ignore_status = false) {
    if (tu.type == type_suite)
        traverse_test_tree(static_cast<test_suite const&>(tu), v, ignore_status);
    else
        traverse_test_tree(static_cast<test_case const&>(tu), v, ignore_status);
}

} // namespace quill::unit_test

#endif
