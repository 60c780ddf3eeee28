// Run filters: before a run, every unit's current state is decided from its
// default state and the run_test filters. A filter selects units (everything
// else is disabled), adds them ('+') or removes them ('!'); units are named by
// a '/'-separated path of ','-separated name patterns with '*' at either end,
// or by a label ('@label'). Enabling a unit enables its dependencies and its
// ancestors; disablers win over both.
#ifndef QUILL_TEST_TREE_TEST_UNIT_FILTER_HPP
#define QUILL_TEST_TREE_TEST_UNIT_FILTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/visitor.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <string>
#include <vector>

namespace quill::unit_test::framework::impl {

// Decides the run states of tu's subtree from the run_test parameter.
QUILL_TEST_DECL void setup_for_execution(test_unit const& tu);
// The same with the given filter strings. Throws framework::setup_error
// "Invalid filter specification" for an empty string or a bare '+' or '!'.
QUILL_TEST_DECL void setup_for_execution(test_unit const& tu,
                                         std::vector<std::string> const& filters);

// One name pattern: exact, "*", "stem*", "*stem" or "*stem*".
class QUILL_TEST_DECL name_pattern {
public:
    explicit name_pattern(cstring pattern);
    bool matches(cstring name) const;

private:
    enum kind { any, exact, prefix, suffix, substring };
    kind m_kind;
    std::string m_stem;
};

// Collects the units a path selects: suites matching the last level whole,
// test cases exactly at the depth of the last level.
class QUILL_TEST_DECL name_filter : public test_tree_visitor {
public:
    name_filter(std::vector<unit_id>& targets, cstring path);

    void visit(test_case const& tc) override;
    bool test_suite_start(test_suite const& ts) override;
    void test_suite_finish(test_suite const& ts) override;
    using test_tree_visitor::visit;

private:
    bool matches_level(std::size_t level, cstring name) const;

    std::vector<std::vector<name_pattern>> m_levels;
    std::vector<unit_id>* m_targets;
    unsigned m_depth = 0;
};

// Collects the outermost units that carry a label.
class QUILL_TEST_DECL label_filter : public test_tree_visitor {
public:
    label_filter(std::vector<unit_id>& targets, cstring label)
        : m_targets(&targets), m_label(label.str()) {}

    bool visit(test_unit const& tu) override;

private:
    std::vector<unit_id>* m_targets;
    std::string m_label;
};

// Sets the current state of the units it visits (state_invalid: each unit's
// default) and, given a list, queues the dependencies left behind.
class QUILL_TEST_DECL set_run_status : public test_tree_visitor {
public:
    explicit set_run_status(run_state state, std::vector<unit_id>* dependencies = nullptr)
        : m_new_status(state), m_dep_collector(dependencies) {}

    bool visit(test_unit const& tu) override;

private:
    run_state m_new_status;
    std::vector<unit_id>* m_dep_collector;
};

} // namespace quill::unit_test::framework::impl

#endif
