// Decorators: the collector, each decorator's effect at finalisation, and
// dependency paths.
#include "tree_support.hpp"

#include <string>

using namespace tree_test;

namespace {

// Builds small trees by hand, attaches decorators, and checks what finalize_setup_phase makes of
// them. Decorators are first gathered in the collector, then stored in a unit, and take effect
// only at finalisation. The tree under master() and the collector are shared by all tests here, so
// each test holds a fresh_tree, whose destructor clears the framework even when the test is left
// by an exception. Tests that fill the collector directly also reset it themselves.
struct fresh_tree {
    ~fresh_tree() { fw::clear(); }
};

// Returns a check for MINITEST_CHECK_THROWS. The expected text is captured by value, since the
// parameter is gone by the time the check is called.
auto setup_error_text(std::string expected) {
    return [expected](fw::setup_error const& e) { MINITEST_CHECK_EQUAL(what_of(e), expected); };
}

} // namespace

MINITEST_CASE(decorators_are_applied_at_finalisation_in_list_order) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& c = tcase(s, "c");
    ut::decorator::collector_t& col = ut::decorator::collector_t::instance();
    // Starting from the collector itself, each * appends one decorator to its current list, seven
    // in all.
    col* ut::description("a") * ut::description("b") * ut::timeout(3) * ut::timeout(5) *
        ut::label("slow") * ut::label("net") * ut::expected_failures(2);
    col.store_in(c);
    // The case keeps its own list after this. Without the reset the next unit stored would receive
    // the same decorators again.
    col.reset();
    MINITEST_CHECK_EQUAL(c.decorators.size(), 7u);
    // Nothing changes before finalisation.
    MINITEST_CHECK(c.description.empty());
    MINITEST_CHECK_EQUAL(c.timeout, 0u);

    fw::finalize_setup_phase();
    // Repeated decorators differ in effect: descriptions are joined, the last timeout wins, and
    // labels pile up in order.
    MINITEST_CHECK_EQUAL(c.description, std::string("ab"));
    MINITEST_CHECK_EQUAL(c.timeout, 5u);
    MINITEST_CHECK_EQUAL(join(c.labels), std::string("slow|net"));
    MINITEST_CHECK_EQUAL(c.expected_failures, 2u);
    // Expected failures also count for the ancestors: the suite and the master suite have no such
    // decorator, yet both report the 2 of the case.
    MINITEST_CHECK_EQUAL(s.expected_failures, 2u);
    MINITEST_CHECK_EQUAL(master().expected_failures, 2u);
}

MINITEST_CASE(the_collector_keeps_a_stack_of_lists) {
    fresh_tree fresh;
    ut::decorator::collector_t& col = ut::decorator::collector_t::instance();
    *ut::label("a");
    // The unary * puts the decorator into the shared collector, so it is found there although the
    // result of the expression is dropped.
    MINITEST_CHECK_EQUAL(col.get_lazy_decorators().size(), 1u);
    col.reset();
    MINITEST_CHECK(col.get_lazy_decorators().empty());
    col.reset(); // one list left: still there, still empty
    MINITEST_CHECK(col.get_lazy_decorators().empty());

    *ut::label("outer");
    *ut::decorator::stack_decorator() * ut::label("inner");
    // stack_decorator opens a new list and is itself its first entry. "outer" waits in the list
    // below.
    MINITEST_CHECK_EQUAL(col.get_lazy_decorators().size(), 2u); // stack_decorator, inner
    ut::test_case& c = tcase(master(), "c");
    col.store_in(c);
    // With more than one list, reset drops the top one and uncovers the one below; it empties the
    // list only when it is the last.
    col.reset();
    MINITEST_CHECK_EQUAL(col.get_lazy_decorators().size(), 1u); // back to outer
    col.reset();
    fw::finalize_setup_phase();
    // Only the top list went into the case, so "outer" is not among its labels.
    MINITEST_CHECK_EQUAL(join(c.labels), std::string("inner"));
}

MINITEST_CASE(enablement_is_decided_once_per_unit) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& c = tcase(s, "c");
    ut::test_case& other = tcase(s, "other");
    // The suite and one child contradict each other on purpose; the other child has no decorator
    // and shows what is inherited.
    decorate(s, ut::disabled());
    decorate(c, ut::enabled());
    fw::finalize_setup_phase();
    // The enabled child makes the suite enabled by default.
    MINITEST_CHECK_EQUAL(s.default_state, ut::state_enabled);
    MINITEST_CHECK_EQUAL(c.default_state, ut::state_enabled);
    // It keeps the disabled state of its suite, although the suite itself ends up enabled because
    // of c.
    MINITEST_CHECK_EQUAL(other.default_state, ut::state_disabled);

    // Starts a second tree within the same test. The references taken above belong to the old one.
    fw::clear();
    ut::test_case& twice = tcase(suite(master(), "s"), "twice");
    decorate(twice, ut::enabled());
    // enable_if<false> counts as an enablement decorator of its own, so it clashes with enabled()
    // on the same unit.
    decorate(twice, ut::enable_if<false>());
    MINITEST_CHECK_THROWS(fw::finalize_setup_phase(), fw::setup_error,
                          setup_error_text("Can't apply multiple enabled/disabled decorators to "
                                           "the same test unit s/twice"));
}

MINITEST_CASE(dependency_paths_resolve_by_stored_names) {
    fresh_tree fresh;
    ut::test_suite& s1 = suite(master(), "s1");
    ut::test_case& t2 = tcase(s1, "t2");
    // The name is stored as "a_b". A path has to use that spelling, and "a:b" is among the bad
    // ones below.
    ut::test_suite& odd = suite(master(), "a:b");
    ut::test_case& dependent = tcase(master(), "dependent");

    struct row {
        char const* path;
        ut::unit_id expected;
    };
    // Repeated and trailing slashes are ignored, so "s1//t2/" equals "s1/t2". A path without any
    // names, "" or "//", means the master suite, and a path may end at a suite as well as at a
    // case.
    row const good[] = {{"s1//t2/", t2.id}, {"s1/t2", t2.id},  {"s1", s1.id},
                        {"a_b", odd.id},    {"", master().id}, {"//", master().id}};
    for (row const& r : good) {
        // The same case serves each row. Unless both lists are emptied, the dependency of the
        // previous row would still be there and the count of one would fail.
        dependent.dependencies.clear();
        dependent.decorators.clear();
        decorate(dependent, ut::depends_on(r.path));
        fw::finalize_setup_phase();
        MINITEST_CHECK_EQUAL(dependent.dependencies.size(), 1u);
        MINITEST_CHECK_EQUAL(dependent.dependencies.at(0), r.expected);
        MINITEST_CHECK_EQUAL(dependent.dependencies.at(0) == r.expected, true);
        // A dependency on a sibling-ancestor chain is ordered; undo the ranks.
        for (ut::test_unit* tu :
             {static_cast<ut::test_unit*>(&dependent), static_cast<ut::test_unit*>(&s1),
              static_cast<ut::test_unit*>(&odd), static_cast<ut::test_unit*>(&t2)})
            tu->order_rank = 0;
    }

    // In turn: a name below a case, which has no children; a name as written rather than as
    // stored; an unknown suite; and a name differing only in letter case.
    char const* const bad[] = {"s1/t2/x", "a:b", "s2", "s1/T2"};
    for (char const* path : bad) {
        dependent.dependencies.clear();
        dependent.decorators.clear();
        // The error repeats the path exactly as given here.
        decorate(dependent, ut::depends_on(path));
        MINITEST_CHECK_THROWS(
            fw::finalize_setup_phase(), fw::setup_error,
            setup_error_text(std::string("incorrect dependency specification ") + path));
    }
}

MINITEST_CASE(fixture_and_precondition_decorators_attach_to_the_unit) {
    fresh_tree fresh;
    ut::test_case& c = tcase(master(), "c");
    // The two functions are the setup and the teardown of one fixture. Nothing is run in this
    // test, so only their registration is checked.
    decorate(c, ut::fixture([] {}, [] {}));
    decorate(c, ut::precondition([](ut::unit_id) { return true; }));
    fw::finalize_setup_phase();
    // Finalisation moves each decorator's effect into the matching list of the unit, one entry
    // apiece.
    MINITEST_CHECK_EQUAL(c.fixtures.size(), 1u);
    MINITEST_CHECK_EQUAL(c.preconditions.size(), 1u);
}

MINITEST_MAIN()
