// test_tree_visitor: what a traversal of the tree calls for each unit.
#ifndef QUILL_TEST_TREE_VISITOR_HPP
#define QUILL_TEST_TREE_VISITOR_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/test_unit.hpp>

#include <cstdint>

namespace quill::unit_test {

// Derive and override what you need; by default test cases and suites both
// reach visit(test_unit const&).
class QUILL_SYMBOL_VISIBLE test_tree_visitor {
public:
    // A test case.
    virtual void visit(test_case const& tc) { visit(static_cast<test_unit const&>(tc)); }
    // Any unit; for a suite, false skips its children.
    virtual bool visit(test_unit const&) { return true; }
    // false: skip the suite's children and its test_suite_finish.
    virtual bool test_suite_start(test_suite const& ts) {
        return visit(static_cast<test_unit const&>(ts));
    }
    virtual void test_suite_finish(test_suite const&) {} // after the suite's children

protected:
    test_tree_visitor() = default;
    test_tree_visitor(test_tree_visitor const&) = default;
    test_tree_visitor& operator=(test_tree_visitor const&) = default;
    virtual ~test_tree_visitor() = default;
};

// Counts the test cases a traversal reaches.
class QUILL_TEST_DECL test_case_counter : public test_tree_visitor {
public:
    // With ignore_status, disabled cases count too.
    explicit test_case_counter(bool ignore_status = false) noexcept
        : m_ignore_status(ignore_status) {}

    void visit(test_case const& tc) override;
    bool test_suite_start(test_suite const& ts) override;
    using test_tree_visitor::visit;

    std::uint32_t count = 0; // the cases counted

private:
    bool m_ignore_status;
};

} // namespace quill::unit_test

#endif
