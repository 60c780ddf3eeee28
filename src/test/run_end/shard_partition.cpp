/*
 * Numbers the cases below a unit by tree order, merges the numbers linked by dependencies into
 * groups, deals the groups out to shards and returns the cases of one shard. The whole division is
 * worked out on every call, though a single shard is returned: processes that share a run exchange
 * nothing and must come to the same answer from the tree, its enabled states and the total. For
 * this reason ties are settled by tree order, and the hash maps serve for lookup and are not
 * iterated.
 */
#include "test/run_end/shard_partition.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <unordered_map>

namespace quill::unit_test::framework::impl {

namespace {

class case_collector : public test_tree_visitor {
public:
    explicit case_collector(std::vector<unit_id>& cases) : m_cases(cases) {}
    void visit(test_case const& tc) override { m_cases.push_back(tc.id); }

private:
    std::vector<unit_id>& m_cases;
};

class dependency_collector : public test_tree_visitor {
public:
    bool visit(test_unit const& tu) override {
        if (!tu.dependencies.empty())
            units.push_back(tu.id);
        return true;
    }
    std::vector<unit_id> units;
};

// The list may hold disabled cases as well: shard_cases counts the enabled ones apart from the
// rest.
std::vector<unit_id> cases_below(unit_id id) {
    std::vector<unit_id> cases;
    case_collector collector(cases);
    traverse_test_tree(id, collector, true);
    return cases;
}

// Union-find over the indices 0 to n-1, where an index that is its own parent represents its
// group. A parent is never larger than its child, so the links cannot form a cycle and find comes
// to an end.
class disjoint_sets {
public:
    explicit disjoint_sets(std::size_t n) : m_parent(n) {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t{0});
    }
    // Shortens the path as it climbs by pointing an index at its grandparent, so even a lookup
    // writes. With parents 0, 0, 1, 2, find(3) links 3 to 1, then reaches 0.
    std::size_t find(std::size_t i) {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }
    // The smaller index stays the representative: groups are named by
    // their first case in tree order.
    void join(std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> m_parent;
};

struct case_group {
    std::size_t first; // index of its first case in tree order
    std::size_t enabled = 0;
    std::size_t size = 0;
};

} // namespace

std::vector<unit_id> shard_cases(test_unit const& root, unsigned total, unsigned index) {
    std::vector<unit_id> const cases = cases_below(root.id);
    std::unordered_map<unit_id, std::size_t> position;
    for (std::size_t i = 0; i < cases.size(); ++i)
        position.emplace(cases[i], i);

    // A unit with dependencies: its cases and those of what it depends on
    // run in the same process.
    disjoint_sets groups(cases.size());
    dependency_collector dependent;
    traverse_test_tree(root.id, dependent, true);
    // Direct dependencies are enough: if A needs B and B needs C, all below root, the two joins
    // share B and put the three in one group.
    for (unit_id id : dependent.units) {
        std::vector<unit_id> linked = cases_below(id);
        for (unit_id dependency : get(id, type_any).dependencies) {
            std::vector<unit_id> const more = cases_below(dependency);
            linked.insert(linked.end(), more.begin(), more.end());
        }
        // One past the last position stands for "no anchor yet"; the first linked case found in
        // the tree becomes the anchor that the others join.
        std::size_t anchor = cases.size();
        for (unit_id c : linked) {
            auto const found = position.find(c);
            if (found == position.end())
                continue; // outside the part of the tree being sharded
            if (anchor == cases.size())
                anchor = found->second;
            else
                groups.join(anchor, found->second);
        }
    }

    std::vector<case_group> group_list;
    std::unordered_map<std::size_t, std::size_t> group_of; // representative to group_list
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The representative is the smallest index of its group, so the loop meets it before the
        // other members, and group_list ends up ordered by first case.
        auto const [it, added] = group_of.try_emplace(groups.find(i), group_list.size());
        if (added)
            group_list.push_back(case_group{i});
        case_group& g = group_list[it->second];
        ++g.size;
        if (get(cases[i], type_any).is_enabled())
            ++g.enabled;
    }

    // Largest first, each to the shard with the fewest enabled cases, then
    // the fewest cases, then the lowest index.
    std::vector<std::size_t> order(group_list.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort must be stable: groups with equal counts keep their tree order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        case_group const& x = group_list[a];
        case_group const& y = group_list[b];
        if (x.enabled != y.enabled)
            return x.enabled > y.enabled;
        return x.size > y.size;
    });
    struct load {
        std::size_t enabled = 0;
        std::size_t size = 0;
    };
    // Shards beyond the number of groups get nothing.
    std::size_t const used = std::min<std::size_t>(total, group_list.size());
    if (index >= used)
        return {};
    std::vector<load> loads(used);
    std::vector<unsigned> shard_of_group(group_list.size());
    for (std::size_t g : order) {
        unsigned best = 0;
        // The strict comparisons leave a tie with the lower index. Fully enabled groups of 5, 3, 2
        // and 2 cases on two shards go to 0, 1, 1 and, at 5 against 5, to 0.
        for (unsigned s = 1; s < used; ++s) {
            if (loads[s].enabled < loads[best].enabled ||
                (loads[s].enabled == loads[best].enabled && loads[s].size < loads[best].size))
                best = s;
        }
        shard_of_group[g] = best;
        loads[best].enabled += group_list[g].enabled;
        loads[best].size += group_list[g].size;
    }

    std::vector<unit_id> mine;
    // Walks the cases, not the groups, so the result keeps tree order even where groups
    // interleave.
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (shard_of_group[group_of[groups.find(i)]] == index)
            mine.push_back(cases[i]);
    return mine;
}

} // namespace quill::unit_test::framework::impl
