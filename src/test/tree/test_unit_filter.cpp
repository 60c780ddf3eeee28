/*
 * Turns run filter strings into the enabled or disabled state of each unit in a test tree. Filters
 * are parsed into name or label visitors that walk the tree and collect matching ids into an
 * enable list and a disable list. The lists are then applied in a fixed order: a starting state
 * for all units, enabling with dependencies and ancestors, disabling, and last a pass that derives
 * each suite's state from its children. Later steps overwrite earlier ones, so that order decides
 * which filter wins.
 */
#include <quill/test/tree/test_unit_filter.hpp>

#include <quill/test/framework.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <string>
#include <vector>

namespace quill::unit_test::framework::impl {

namespace {

// Splits at `separator`, dropping empty pieces.
std::vector<cstring> split(cstring text, char separator) {
    std::vector<cstring> pieces;
    char const* start = text.begin();
    for (char const* p = text.begin();; ++p) {
        // The end counts as a separator, so the last piece is emitted too. "a::b" split at ':'
        // gives "a" and "b", and a text of separators alone gives no pieces.
        if (p == text.end() || *p == separator) {
            if (p != start)
                pieces.emplace_back(start, p);
            if (p == text.end())
                break;
            start = p + 1;
        }
    }
    return pieces;
}

test_unit& mutable_unit(test_unit const& tu) {
    // Units live in the framework's registry; traversals hand them out const.
    return const_cast<test_unit&>(tu);
}

void add_filtered_units(test_unit const& root, cstring selection, std::vector<unit_id>& targets) {
    // "@slow" selects by the label "slow"; other text is a name path. Both walks ignore the
    // current status, since units that are disabled now must still be found.
    if (!selection.empty() && selection[0] == '@') {
        label_filter filter(targets, selection.substr(1));
        traverse_test_tree(root, filter, true);
    } else {
        name_filter filter(targets, selection);
        traverse_test_tree(root, filter, true);
    }
}

// Suites are enabled when at least one child is; returns tu's verdict.
bool propagate_enablement(test_unit const& tu) {
    if (tu.type == type_case)
        return tu.is_enabled();
    bool any = false;
    // The recursive call stands left of || on purpose: with the operands swapped, the first
    // enabled child would stop the descent and leave its later siblings' suites unresolved. A
    // suite without children ends up disabled.
    for (unit_id child : static_cast<test_suite const&>(tu).children)
        any = propagate_enablement(get(child, type_any)) || any;
    mutable_unit(tu).current_state = any ? state_enabled : state_disabled;
    return any;
}

} // namespace

name_pattern::name_pattern(cstring pattern) {
    if (pattern == "*") {
        m_kind = any;
        return;
    }
    bool const leading = !pattern.empty() && pattern.front() == '*';
    // The size test keeps back() from being called on an empty pattern.
    bool const trailing = pattern.size() > (leading ? 1u : 0u) && pattern.back() == '*';
    cstring stem = pattern;
    if (leading)
        stem.trim_left(1);
    if (trailing)
        stem.trim_right(1);
    m_stem = stem.str();
    // "net*" becomes a prefix, "*net" a suffix, "*net*" a substring and "net" an exact pattern,
    // each with the stem "net".
    m_kind = leading ? (trailing ? substring : suffix) : (trailing ? prefix : exact);
}

bool name_pattern::matches(cstring name) const {
    switch (m_kind) {
    case any:
        return true;
    case exact:
        return name == cstring(m_stem);
    case prefix:
        return name.starts_with(m_stem);
    case suffix:
        return name.ends_with(m_stem);
    case substring:
        // "**" leaves an empty stem, and the first test makes it match nothing; only the single
        // "*" matches every name.
        return !m_stem.empty() && name.find(cstring(m_stem)) != cstring::npos;
    }
    return false;
}

// "net/open,close*" gives two levels: the first holds "net", the second the alternatives "open"
// and "close*".
name_filter::name_filter(std::vector<unit_id>& targets, cstring path) : m_targets(&targets) {
    for (cstring level : split(path, '/')) {
        std::vector<name_pattern> patterns;
        for (cstring alternative : split(level, ','))
            patterns.emplace_back(alternative);
        m_levels.push_back(std::move(patterns));
    }
}

bool name_filter::matches_level(std::size_t level, cstring name) const {
    for (name_pattern const& pattern : m_levels[level])
        if (pattern.matches(name))
            return true;
    return false;
}

bool name_filter::test_suite_start(test_suite const& ts) {
    // m_depth counts the accepted suites around the current unit. The root is entered at depth 0
    // and its name is not matched, so level 0 applies to the root's children.
    if (m_depth != 0 && !matches_level(m_depth - 1, ts.name))
        return false;
    if (m_depth < m_levels.size()) {
        ++m_depth;
        return true;
    }
    // The path is used up here, so the suite itself is the target. Returning false keeps its
    // children off the list, and because no finish call follows, m_depth is not raised for it
    // either. An empty path selects the root this way.
    m_targets->push_back(ts.id);
    return false;
}

void name_filter::test_suite_finish(test_suite const&) {
    --m_depth;
}

void name_filter::visit(test_case const& tc) {
    // A case matches only at the last level: with "net/open", a case directly below the root is
    // passed over. The empty-levels test covers a root that is itself a case and avoids the index
    // m_depth - 1 at depth 0.
    if (m_depth == m_levels.size() && (m_levels.empty() || matches_level(m_depth - 1, tc.name)))
        m_targets->push_back(tc.id);
}

bool label_filter::visit(test_unit const& tu) {
    if (!tu.has_label(m_label))
        return true;
    m_targets->push_back(tu.id);
    // False tells the walk not to descend, as a selected suite already stands for its contents.
    return false;
}

bool set_run_status::visit(test_unit const& tu) {
    test_unit& t = mutable_unit(tu);
    // state_invalid serves as a request to go back to the unit's own default state.
    t.current_state = m_new_status == state_invalid ? t.default_state : m_new_status;
    if (!m_dep_collector)
        return true;
    // Dependencies whose state already equals the new one are left out, which ends the chase even
    // when two units depend on each other. The rest are queued for the caller's loop and not
    // changed here.
    for (unit_id dep_id : t.dependencies) {
        test_unit const& dep = get(dep_id, type_any);
        if (dep.current_state == t.current_state)
            continue;
        std::string const text = "Including test " + dep.type_name.str() + " " + dep.full_name() +
                                 " as a dependency of test " + t.type_name.str() + " " +
                                 t.full_name();
        (unit_test_log_t::instance() << log::begin("quill.test framework", 0))(level_message)
            << cstring(text);
        m_dep_collector->push_back(dep_id);
    }
    return true;
}

void setup_for_execution(test_unit const& tu, std::vector<std::string> const& filters) {
    std::vector<unit_id> enable_list;
    std::vector<unit_id> disable_list;
    bool has_selector = false;
    for (std::string const& filter_string : filters) {
        if (filter_string.empty())
            throw setup_error("Invalid filter specification");
        for (cstring filter : split(filter_string, ':')) {
            // split() drops empty pieces, so filter[0] exists. Plain filters set has_selector,
            // while '+' and '!' only adjust the set: "net:!net/slow" runs net without slow, and
            // "!net/slow" alone runs the defaults without it.
            char const kind = filter[0];
            if (kind == '+' || kind == '!') {
                if (filter.size() == 1)
                    throw setup_error("Invalid filter specification");
                add_filtered_units(tu, filter.substr(1), kind == '+' ? enable_list : disable_list);
            } else {
                has_selector = true;
                add_filtered_units(tu, filter, enable_list);
            }
        }
    }

    // With a plain filter everything starts disabled and must be selected; otherwise each unit
    // starts from its default state.
    set_run_status initial(has_selector ? state_disabled : state_invalid);
    traverse_test_tree(tu, initial, true);

    // The enabler appends to the very list being drained, so dependencies of dependencies are
    // handled until nothing new turns up.
    set_run_status enabler(state_enabled, &enable_list);
    while (!enable_list.empty()) {
        unit_id const id = enable_list.back();
        enable_list.pop_back();
        test_unit const& u = get(id, type_any);
        // A suite may have been enabled alone, as the ancestor of a unit
        // enabled before it; its children still need enabling.
        if (u.current_state == state_enabled && u.type == type_case)
            continue;
        traverse_test_tree(u, enabler, true);
        // The root's own ancestors lie outside the subtree being decided.
        unit_id parent = u.id == tu.id ? invalid_unit_id : u.parent_id;
        // Ancestors are visited one at a time without walking their children, so siblings of the
        // selected unit stay as they were. Visiting them also queues the ancestors' own
        // dependencies.
        while (parent != invalid_unit_id && parent != tu.id) {
            test_unit const& p = get(parent, type_any);
            enabler.visit(p);
            parent = p.parent_id;
        }
    }

    // Disabling comes after enabling, so '!' wins over any selection. This visitor has no
    // collector, so the dependencies of a disabled unit keep their state.
    set_run_status disabler(state_disabled);
    while (!disable_list.empty()) {
        unit_id const id = disable_list.back();
        disable_list.pop_back();
        test_unit const& u = get(id, type_any);
        if (u.current_state == state_enabled)
            traverse_test_tree(u, disabler, true);
    }

    // Suites left without an enabled child by the steps above are turned off here.
    propagate_enablement(tu);
}

void setup_for_execution(test_unit const& tu) {
    setup_for_execution(
        tu, runtime_config::get<std::vector<std::string>>(runtime_config::qtrt_run_filters));
}

} // namespace quill::unit_test::framework::impl
