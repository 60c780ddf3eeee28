// Test units, suites, name normalisation, traversal and automatic registration.
#include "test/framework_state.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quill::unit_test {

// test_unit

test_unit::test_unit(cstring unit_name, cstring unit_file, std::size_t unit_line,
                     test_unit_type unit_type)
    : type(unit_type), type_name(unit_type == type_case ? "case" : "suite"), file(unit_file),
      line(unit_line), name(unit_name.str()), default_state(state_inherit) {}

test_unit::test_unit(cstring module_name)
    : type(type_suite), type_name("module"), file(), line(0), name(module_name.str()),
      default_state(state_enabled) {}

test_unit::~test_unit() {
    // This runs in the base destructor, after the test_case or test_suite part is already gone, so
    // the framework may use no more than the test_unit members of the pointer it gets.
    framework::deregister_test_unit(this);
}

// Dependencies are kept as ids, in the order added, and looked up in the framework again when they
// are checked. The same unit added twice is checked twice. The master suite is refused with
// setup_error before anything is stored.
void test_unit::depends_on(test_unit* other) {
    if (this == framework::impl::framework_state::instance().master)
        throw framework::setup_error("Can't add dependency to the master test suite");
    dependencies.push_back(other->id);
}

void test_unit::add_precondition(precondition_t const& p) {
    preconditions.push_back(p);
}

// Dependencies are examined before the custom preconditions, and the first one that fails ends the
// check, so the message names a single cause. A unit with neither list filled gets true.
test_tools::assertion_result test_unit::check_preconditions() const {
    for (unit_id d : dependencies) {
        test_unit const& dep = framework::get(d, type_any);
        char const* ending = nullptr;
        if (!dep.is_enabled()) {
            ending = " is disabled";
        } else {
            test_results const& tr = results_collector_t::instance().results(d);
            // Passing is not enough: a dependency suite that passed but skipped some of its test
            // cases still blocks this unit. Only a pass with zero skipped cases moves on to the
            // next dependency.
            if (tr.passed()) {
                if (tr.test_cases_skipped == 0)
                    continue;
                ending = " has skipped test cases";
            } else {
                ending = tr.skipped() ? " was skipped" : " has failed";
            }
        }
        // For a failed case "open" in suite "net" the message reads: dependency test case
        // "net/open" has failed.
        test_tools::assertion_result failed(false);
        failed.message() << "dependency test " << dep.type_name << " \"" << dep.full_name() << '"'
                         << ending;
        return failed;
    }
    for (precondition_t const& p : preconditions) {
        // The precondition receives the id of the unit being checked. Its own message, when it has
        // one, is appended after "precondition failed: ".
        test_tools::assertion_result const r = p(id);
        if (!r) {
            test_tools::assertion_result failed(false);
            failed.message() << "precondition failed";
            if (!r.has_empty_message())
                failed.message() << ": " << r.message();
            return failed;
        }
    }
    return true;
}

std::string test_unit::full_name() const {
    // The master suite's name is never part of a full name.
    master_test_suite_t const* master = framework::impl::framework_state::instance().master;
    // Recursion ends at a unit without a parent or at a direct child of the master suite. A case
    // "open" in suite "net" below the master suite gives "net/open", while "net" itself gives just
    // "net". The null test lets names be built while no master suite exists.
    if (parent_id == invalid_unit_id || (master != nullptr && parent_id == master->id))
        return name;
    std::string result = framework::get(parent_id, type_suite).full_name();
    result += '/';
    result += name;
    return result;
}

// Adds n to this unit and to each suite above it, which keeps a suite's allowance covering those
// of its descendants. With n = 2 on a case in suite A under the master suite, the case, A and the
// master each grow by 2. A unit without a parent changes only itself, so attach it first if its
// ancestors are to count the allowance.
void test_unit::increase_exp_fail(std::uint32_t n) {
    expected_failures += n;
    unit_id parent = parent_id;
    while (parent != invalid_unit_id) {
        test_unit& p = framework::get(parent, type_suite);
        p.expected_failures += n;
        parent = p.parent_id;
    }
}

void test_unit::add_label(cstring text) {
    labels.push_back(text.str());
}

// Labels are compared whole; wildcards have no meaning here, and a unit without labels matches
// nothing.
bool test_unit::has_label(cstring text) const {
    return std::any_of(labels.begin(), labels.end(),
                       [text](std::string const& l) { return text == cstring(l); });
}

// test_case

test_case::test_case(cstring case_name, function<void()> const& test_body)
    : test_unit(case_name, cstring(), 0, type_case), body(test_body) {
    // Registration waits for the constructor body, when the name and the test body are both in
    // place.
    framework::register_test_unit(this);
}

test_case::test_case(cstring case_name, cstring case_file, std::size_t case_line,
                     function<void()> const& test_body)
    : test_unit(case_name, case_file, case_line, type_case), body(test_body) {
    framework::register_test_unit(this);
}

// test_suite

test_suite::test_suite(cstring suite_name, cstring suite_file, std::size_t suite_line)
    : test_unit(ut_detail::normalize_test_case_name(suite_name), suite_file, suite_line,
                type_suite) {
    framework::register_test_unit(this);
}

// Unlike the constructor above, this one keeps the name exactly as given, without normalisation.
test_suite::test_suite(cstring module_name) : test_unit(module_name) {
    framework::register_test_unit(this);
}

test_suite::~test_suite() = default;

// Links both directions, child id in the parent and parent id in the child. The id must already be
// set, which holds for cases and suites because their constructors register them.
void test_suite::adopt(test_unit& tu) {
    children.push_back(tu.id);
    tu.parent_id = id;
    if (tu.expected_failures != 0) {
        // This suite and its ancestors include the child's allowance.
        std::uint32_t const n = tu.expected_failures;
        // The loop starts at this suite and not at the child, whose own count already holds n. It
        // stops after the first ancestor without a parent.
        test_unit* p = this;
        while (true) {
            p->expected_failures += n;
            if (p->parent_id == invalid_unit_id)
                break;
            p = &framework::get(p->parent_id, type_suite);
        }
    }
}

void test_suite::add(test_unit* tu, unsigned long exp_fail, unsigned unit_timeout) {
    tu->timeout = unit_timeout;
    // Adoption comes first because increase_exp_fail climbs through parent_id. Adopting passes up
    // the allowance the unit already had, and the call below then adds exp_fail to the unit and
    // its ancestors. A unit holding 1 and added with exp_fail 2 ends at 3, and this suite grows by
    // 3.
    adopt(*tu);
    if (exp_fail != 0)
        tu->increase_exp_fail(static_cast<std::uint32_t>(exp_fail));
}

void test_suite::add(test_unit_generator const& gen, unsigned unit_timeout) {
    // A null from the generator ends the sequence, so an empty generator adds nothing.
    while (test_unit* tu = gen.next())
        add(tu, 0, unit_timeout);
}

// Every generated unit gets the same collected decorators, so the collector is reset only after
// the loop; a reset inside it would leave the later units without them. The reset also happens
// when the generator yields nothing.
void test_suite::add(test_unit_generator const& gen, decorator::collector_t& decorators) {
    while (test_unit* tu = gen.next()) {
        decorators.store_in(*tu);
        tu->timeout = 0;
        adopt(*tu);
    }
    decorators.reset();
}

// Nothing is generated here. The generator is stored with the lazy decorators collected so far,
// and generate() runs it later; the collector is reset so that the next registration starts
// afresh.
void test_suite::add(generator_ptr gen, decorator::collector_t& decorators) {
    pending_generators.push_back(
        pending_generator{std::move(gen), decorators.get_lazy_decorators()});
    decorators.reset();
}

// Runs the stored generators in the order they were added and appends each one's saved decorators
// after those the unit already has. Clearing the list at the end means a second call does not
// adopt units from the same generators again.
void test_suite::generate() {
    for (pending_generator const& pending : pending_generators) {
        while (test_unit* tu = pending.generator->next()) {
            tu->decorators.insert(tu->decorators.end(), pending.decorators.begin(),
                                  pending.decorators.end());
            tu->timeout = 0;
            adopt(*tu);
        }
    }
    pending_generators.clear();
}

// Looks at direct children only, so the same name may occur in two different suites. Suites and
// cases share one set: a suite and a case of equal name in the same parent clash too.
void test_suite::check_for_duplicate_test_cases() {
    std::unordered_set<std::string_view> names;
    names.reserve(children.size());
    for (unit_id child : children) {
        test_unit const& tu = framework::get(child, type_any);
        // The set holds views into the units' own names, so no unit may be renamed or destroyed
        // during the loop.
        if (!names.insert(tu.name).second)
            throw framework::setup_error("test unit with name '" + tu.name +
                                         "' registered multiple times in the test suite '" + name +
                                         "'");
    }
}

// An id that is not a direct child is ignored.
void test_suite::remove(unit_id child) {
    auto found = std::find(children.begin(), children.end(), child);
    if (found != children.end())
        children.erase(found);
}

// Searches direct children by exact name and returns the first match, or invalid_unit_id when
// there is none.
unit_id test_suite::get(cstring child_name) const {
    for (unit_id child : children)
        if (child_name == cstring(framework::get(child, type_any).name))
            return child;
    return invalid_unit_id;
}

// master_test_suite_t

master_test_suite_t::master_test_suite_t() : test_suite(cstring("Master Test Suite")) {}

master_test_suite_t::~master_test_suite_t() = default;

// Name normalisation

std::string ut_detail::normalize_test_case_name(cstring name) {
    // Drops one leading '&', then the spaces at both ends, then replaces the reserved characters.
    // "& my::test " becomes "my::test" and finally "my__test". Input made only of spaces gives an
    // empty name.
    std::string_view text(name.begin(), name.size());
    if (!text.empty() && text.front() == '&')
        text.remove_prefix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string result(text);
    for (char& c : result) {
        // These characters have a meaning in run filters: ':' separates filters, '/' levels and
        // ',' alternatives, '*' is the wildcard, '@' selects by label, and a leading '+' or '!'
        // adds or excludes. Left in a name, they could not be addressed by a filter.
        switch (c) {
        case ':':
        case '*':
        case '@':
        case '+':
        case '!':
        case '/':
        case ',':
            c = '_';
            break;
        default:
            break;
        }
    }
    return result;
}

// Traversal

void traverse_test_tree(test_case const& tc, test_tree_visitor& v, bool ignore_status) {
    if (ignore_status || tc.is_enabled())
        v.visit(tc);
}

void traverse_test_tree(test_suite const& ts, test_tree_visitor& v, bool ignore_status) {
    if (!ignore_status && !ts.is_enabled())
        return;
    // A visitor that declines the suite gets neither its children nor a test_suite_finish call, so
    // start and finish calls pair up only for suites it accepted.
    if (!v.test_suite_start(ts))
        return;
    // By index: the visitor may remove the child it is at.
    std::size_t count = ts.children.size();
    std::size_t i = 0;
    while (i < count) {
        traverse_test_tree(ts.children[i], v, ignore_status);
        // When the list has shrunk, the next child now sits at index i, so i stays. With children
        // a, b, c and b removed at i = 1, count drops to 2 and index 1 is c. Advancing would skip
        // c. Count never grows, so appending children does not lengthen the walk.
        if (ts.children.size() < count)
            count = ts.children.size();
        else
            ++i;
    }
    v.test_suite_finish(ts);
}

// The id alone tells whether to fetch a suite or a case, so no lookup is needed before choosing.
void traverse_test_tree(unit_id id, test_tree_visitor& v, bool ignore_status) {
    if (test_id_2_unit_type(id) == type_suite)
        traverse_test_tree(framework::get<test_suite>(id), v, ignore_status);
    else
        traverse_test_tree(framework::get<test_case>(id), v, ignore_status);
}

void test_case_counter::visit(test_case const& tc) {
    if (m_ignore_status || tc.is_enabled())
        ++count;
}

bool test_case_counter::test_suite_start(test_suite const& ts) {
    // Returning false prunes the whole subtree: enabled cases below a disabled suite are not
    // counted unless status is ignored.
    return m_ignore_status || ts.is_enabled();
}

// Automatic registration

test_case* make_test_case(void (*body)(), cstring name, cstring file, std::size_t line) {
    return new test_case(name, file, line, body);
}

test_case* make_test_case(function<void()> const& body, cstring name, cstring file,
                          std::size_t line) {
    return new test_case(name, file, line, body);
}

namespace ut_detail {

auto_test_unit_registrar::auto_test_unit_registrar(test_case* tc,
                                                   decorator::collector_t& decorators,
                                                   unsigned long exp_fail) {
    // The case joins whichever suite is current at this moment, so the order of the registrar
    // objects decides the tree.
    framework::current_auto_test_suite().add(tc, exp_fail, 0);
    decorators.store_in(*tc);
    decorators.reset();
}

// Uses the collector named by the declaration when there is one, otherwise the shared instance;
// either way the main constructor above empties it.
auto_test_unit_registrar::auto_test_unit_registrar(case_declaration const& tc,
                                                   case_decorators decorators)
    : auto_test_unit_registrar(make_test_case(tc.body, tc.name, tc.file, tc.line),
                               decorators.list() ? *decorators.list()
                                                 : decorator::collector_t::instance()) {}

auto_test_unit_registrar::auto_test_unit_registrar(cstring name, cstring file, std::size_t line,
                                                   decorator::collector_t& decorators) {
    test_suite& parent = framework::current_auto_test_suite();
    // Reopening a suite name under the same parent extends the existing suite, so a suite may be
    // spread over several source files. The new decorators go to the existing unit, which then
    // becomes current, and no second suite is created.
    for (unit_id child : parent.children) {
        if (cstring(framework::get(child, type_any).name) == name) {
            test_suite& existing = framework::get<test_suite>(child);
            decorators.store_in(existing);
            decorators.reset();
            framework::current_auto_test_suite(&existing);
            return;
        }
    }
    // Making the new suite current at the end is what nests later registrations inside it.
    test_suite* ts = new test_suite(name, file, line);
    ts->timeout = 0;
    parent.children.push_back(ts->id);
    ts->parent_id = parent.id;
    if (ts->expected_failures != 0)
        parent.increase_exp_fail(ts->expected_failures);
    decorators.store_in(*ts);
    decorators.reset();
    framework::current_auto_test_suite(ts);
}

auto_test_unit_registrar::auto_test_unit_registrar(test_unit_generator const& gen,
                                                   decorator::collector_t& decorators) {
    // The suite's add() empties the collector, so no reset is needed here.
    framework::current_auto_test_suite().add(gen, decorators);
}

auto_test_unit_registrar::auto_test_unit_registrar(generator_ptr gen,
                                                   decorator::collector_t& decorators) {
    framework::current_auto_test_suite().add(std::move(gen), decorators);
}

// The int only selects this overload; its value is not read.
auto_test_unit_registrar::auto_test_unit_registrar(int) {
    framework::current_auto_test_suite(nullptr, false);
}

} // namespace ut_detail
} // namespace quill::unit_test
