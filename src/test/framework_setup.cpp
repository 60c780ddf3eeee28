// Setup finalisation: decorators applied, siblings ordered by their
// dependencies, default states resolved.
#include "test/framework_state.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace quill::unit_test::framework {
namespace {

using impl::framework_state;

void apply_decorators(test_unit& tu) {
    // By index: nothing may add decorators meanwhile, but stay safe if it does.
    for (std::size_t i = 0; i < tu.decorators.size(); ++i) {
        decorator_ptr const d = tu.decorators[i];
        framework_state::apply(*d, tu);
    }
}

class decorator_applier : public test_tree_visitor {
public:
    using test_tree_visitor::visit;
    bool test_suite_start(test_suite const& ts) override {
        test_suite& suite = const_cast<test_suite&>(ts);
        suite.generate();
        suite.check_for_duplicate_test_cases();
        apply_decorators(suite);
        return true;
    }
    void visit(test_case const& tc) override { apply_decorators(const_cast<test_case&>(tc)); }
};

// Orders the children of every suite below the root by their dependencies:
// a unit ranks after the siblings it (or anything below it) depends on.
class sibling_order {
public:
    void order(test_unit& u) {
        for (unit_id d : u.dependencies)
            add_sibling_dependency(u, get(d, type_any));
        if (u.type != type_suite)
            return;
        test_suite& ts = static_cast<test_suite&>(u);
        for (unit_id child : ts.children)
            order(get(child, type_any));
        // (rank, position) pairs sorted, so that children of equal rank keep
        // their order (without the buffer a stable sort would allocate), then
        // each position replaced by its child.
        ts.execution_order.clear();
        for (std::size_t i = 0; i < ts.children.size(); ++i)
            ts.execution_order.emplace_back(rank(get(ts.children[i], type_any)),
                                            static_cast<unit_id>(i));
        std::sort(ts.execution_order.begin(), ts.execution_order.end());
        for (auto& entry : ts.execution_order)
            entry.second = ts.children[entry.second];
    }

private:
    // Depths are counted from the top of the tree, so that any two units
    // can be brought up to a pair of siblings.
    static int depth(test_unit const& tu) {
        int d = 0;
        for (test_unit const* p = &tu; p->parent_id != invalid_unit_id;
             p = &get(p->parent_id, type_suite))
            ++d;
        return d;
    }

    void add_sibling_dependency(test_unit& u, test_unit& dependency) {
        test_unit* a = &u;
        test_unit* b = &dependency;
        int da = depth(*a);
        int db = depth(*b);
        for (; da > db; --da)
            a = &get(a->parent_id, type_suite);
        for (; db > da; --db)
            b = &get(b->parent_id, type_suite);
        while (a->parent_id != b->parent_id) {
            a = &get(a->parent_id, type_suite);
            b = &get(b->parent_id, type_suite);
        }
        m_follows[a->id].push_back(b->id);
    }

    std::uint32_t rank(test_unit& c) {
        if (c.order_rank == 0xFFFFFFFFu)
            throw setup_error("Cyclic dependency detected involving test unit \"" + c.full_name() +
                              "\"");
        if (c.order_rank != 0)
            return c.order_rank;
        c.order_rank = 0xFFFFFFFFu;
        std::uint32_t r = 1;
        auto found = m_follows.find(c.id);
        if (found != m_follows.end()) {
            for (unit_id s : found->second) {
                std::uint32_t const next = rank(get(s, type_any)) + 1;
                if (next > r)
                    r = next;
            }
        }
        c.order_rank = r;
        return r;
    }

    // Only units with sibling dependencies have a record.
    std::unordered_map<unit_id, std::vector<unit_id>> m_follows;
};

// A unit inheriting its default takes the parent's; a suite is enabled by
// default when at least one child is.
bool resolve_default_state(test_unit& u, run_state parent_state) {
    if (u.default_state == state_inherit)
        u.default_state = parent_state;
    if (u.type == type_case)
        return u.default_state == state_enabled;
    test_suite& ts = static_cast<test_suite&>(u);
    bool any_enabled = false;
    for (unit_id child : ts.children)
        if (resolve_default_state(get(child, type_any), ts.default_state))
            any_enabled = true;
    ts.default_state = any_enabled ? state_enabled : state_disabled;
    return any_enabled;
}

} // namespace

void finalize_setup_phase(unit_id root) {
    if (root == invalid_unit_id)
        root = master_test_suite().id;

    decorator_applier applier;
    traverse_test_tree(root, applier, true);

    sibling_order order;
    order.order(get(root, type_any));

    resolve_default_state(get(root, type_any), state_invalid);
}

} // namespace quill::unit_test::framework
