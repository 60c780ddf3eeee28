// The listings a test module writes instead of running: the tree as indented
// text or as a DOT graph, and the set of labels.
#ifndef QUILL_SRC_TEST_LISTING_VISITORS_HPP
#define QUILL_SRC_TEST_LISTING_VISITORS_HPP

#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/visitor.hpp>

#include <ostream>
#include <set>
#include <string>

namespace quill::unit_test::ut_detail {

// One line per unit below the master suite, four columns deeper per level;
// '*' marks the units enabled by default.
class hrf_content_reporter : public test_tree_visitor {
public:
    explicit hrf_content_reporter(std::ostream& os) : m_os(os) {}

    void visit(test_case const& tc) override { report_test_unit(tc); }
    bool test_suite_start(test_suite const& ts) override;
    void test_suite_finish(test_suite const&) override { m_indent -= 4; }
    using test_tree_visitor::visit;

private:
    void report_test_unit(test_unit const& tu);

    std::ostream& m_os;
    int m_indent = -4;
};

// The tree as one DOT digraph whose nested braces follow the suites;
// dependencies are dotted red edges.
class dot_content_reporter : public test_tree_visitor {
public:
    explicit dot_content_reporter(std::ostream& os) : m_os(os) {}

    void visit(test_case const& tc) override { report_test_unit(tc); }
    bool test_suite_start(test_suite const& ts) override;
    void test_suite_finish(test_suite const& ts) override;
    using test_tree_visitor::visit;

private:
    void report_test_unit(test_unit const& tu);

    std::ostream& m_os;
};

class labels_collector : public test_tree_visitor {
public:
    bool visit(test_unit const& tu) override {
        m_labels.insert(tu.labels.begin(), tu.labels.end());
        return true;
    }
    std::set<std::string> const& labels() const noexcept { return m_labels; }

private:
    std::set<std::string> m_labels;
};

} // namespace quill::unit_test::ut_detail

#endif
