// Setup finalisation: generators, sibling order from dependencies, cycles and
// default states.
#include "tree_support.hpp"

#include <quill/test/tree/auto_registration.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tree_test;

namespace {

// Units live in the framework's shared state, so each test declares this guard first: as the first
// local it is destroyed last, and fw::clear() empties the tree after the other locals are gone,
// also when the scope is left by an exception.
struct fresh_tree {
    ~fresh_tree() { fw::clear(); }
};

// Writes the suite's execution_order as name=rank in the order the container yields it, so one
// string checks both the ranks and the order among equal ranks.
std::string order_of(ut::test_suite const& ts) {
    std::vector<std::string> names;
    for (auto const& [rank, id] : ts.execution_order)
        names.push_back(fw::get(id, ut::type_any).name + "=" + std::to_string(rank));
    return join(names);
}

// Makes `count` test cases named g0, g1, ... (or with another prefix).
class counting_generator : public ut::test_unit_generator {
public:
    explicit counting_generator(int count, std::string prefix = "g")
        : m_count(count), m_prefix(std::move(prefix)) {}
    // Each call hands out a new unit through a raw pointer and keeps no copy, and a null pointer
    // ends the series. With count 2 the calls give g0, g1, then null, and every later call gives
    // null too, since m_made is never set back.
    ut::test_unit* next() const override {
        if (m_made == m_count)
            return nullptr;
        return new ut::test_case(m_prefix + std::to_string(m_made++), [] {});
    }

private:
    int m_count;
    std::string m_prefix;
    mutable int m_made = 0;
};

} // namespace

MINITEST_CASE(siblings_follow_what_they_depend_on) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& a = tcase(s, "a");
    ut::test_case& b = tcase(s, "b");
    ut::test_case& c = tcase(s, "c");
    ut::test_case& d = tcase(s, "d");
    a.depends_on(&c);
    c.depends_on(&d);
    b.depends_on(&d);
    fw::finalize_setup_phase();
    // d waits for nothing and ranks 1; b and c wait for d and share 2; a waits for c and gets 3,
    // although it was created first.
    MINITEST_CHECK_EQUAL(order_of(s), std::string("d=1|b=2|c=2|a=3"));
    MINITEST_CHECK_EQUAL(order_of(master()), std::string("s=1"));
}

MINITEST_CASE(dependencies_between_subtrees_order_their_top_siblings) {
    fresh_tree fresh;
    ut::test_suite& x = suite(master(), "x");
    ut::test_suite& y = suite(master(), "y");
    ut::test_case& deep_x = tcase(suite(x, "inner"), "t");
    ut::test_case& deep_y = tcase(y, "t");
    ut::test_case& top = tcase(master(), "top");
    deep_x.depends_on(&deep_y); // x must follow y
    top.depends_on(&deep_x);    // top must follow x
    fw::finalize_setup_phase();
    MINITEST_CHECK_EQUAL(order_of(master()), std::string("y=1|x=2|top=3"));
    // A second finalisation keeps the ranks.
    fw::finalize_setup_phase();
    MINITEST_CHECK_EQUAL(order_of(master()), std::string("y=1|x=2|top=3"));
}

MINITEST_CASE(a_dependency_cycle_names_the_first_sibling) {
    fresh_tree fresh;
    ut::test_suite& s = suite(master(), "s");
    tcase(s, "free");
    ut::test_case& p = tcase(s, "p");
    ut::test_case& q = tcase(s, "q");
    // The edges are declared from q first, but p was created before q and is the one named; free
    // comes earlier still but is outside the cycle.
    q.depends_on(&p);
    p.depends_on(&q);
    MINITEST_CHECK_THROWS(
        fw::finalize_setup_phase(), fw::setup_error, [](fw::setup_error const& e) {
            MINITEST_CHECK_EQUAL(what_of(e),
                                 std::string("Cyclic dependency detected involving test unit "
                                             "\"s/p\""));
        });
}

MINITEST_CASE(default_states_are_inherited_and_empty_suites_disabled) {
    fresh_tree fresh;
    ut::test_suite& on = suite(master(), "on");
    ut::test_case& inherits = tcase(on, "inherits");
    ut::test_suite& off = suite(master(), "off");
    ut::test_case& off_child = tcase(off, "child");
    ut::test_suite& empty = suite(master(), "empty");
    ut::test_suite& all_off = suite(master(), "all_off");
    ut::test_case& lone = tcase(all_off, "lone");
    decorate(off, ut::disabled());
    // all_off carries no decorator itself: its single case is disabled, and a suite without an
    // enabled case under it ends up disabled, as empty does.
    decorate(lone, ut::disabled());
    fw::finalize_setup_phase();
    MINITEST_CHECK_EQUAL(inherits.default_state, ut::state_enabled);
    MINITEST_CHECK_EQUAL(on.default_state, ut::state_enabled);
    MINITEST_CHECK_EQUAL(off_child.default_state, ut::state_disabled);
    MINITEST_CHECK_EQUAL(off.default_state, ut::state_disabled);
    MINITEST_CHECK_EQUAL(empty.default_state, ut::state_disabled);
    MINITEST_CHECK_EQUAL(all_off.default_state, ut::state_disabled);
    MINITEST_CHECK_EQUAL(master().default_state, ut::state_enabled);
}

MINITEST_CASE(generators_add_their_units_now_or_at_finalisation) {
    fresh_tree fresh;
    ut::decorator::collector_t& col = ut::decorator::collector_t::instance();
    ut::test_suite& eager = suite(master(), "eager");
    col* ut::label("e");
    eager.add(counting_generator(2), col);
    MINITEST_CHECK_EQUAL(eager.size(), 2u);
    // add() has taken the collected label over; one left behind would reach whichever unit is
    // decorated next.
    MINITEST_CHECK(col.get_lazy_decorators().empty());

    ut::test_suite& plain = suite(master(), "plain");
    // The second argument becomes the time-out of the generated units, checked on the last of the
    // three.
    plain.add(counting_generator(3), 4u);
    MINITEST_CHECK_EQUAL(plain.size(), 3u);
    MINITEST_CHECK_EQUAL(fw::get(plain.children[2], ut::type_any).timeout, 4u);

    ut::test_suite& lazy = suite(master(), "lazy");
    col* ut::label("l") * ut::timeout(9);
    // A generator passed by shared pointer waits in pending_generators until finalisation, and its
    // decorators wait with it: label l and the time-out of 9 show up on g1 afterwards.
    lazy.add(std::make_shared<counting_generator>(2), col);
    MINITEST_CHECK_EQUAL(lazy.size(), 0u);
    MINITEST_CHECK_EQUAL(lazy.pending_generators.size(), 1u);

    // The registrars hand generators to the current automatic suite.
    using ut::ut_detail::auto_test_unit_registrar;
    auto_test_unit_registrar now(counting_generator(1, "now"), col);
    auto_test_unit_registrar later(std::make_shared<counting_generator>(3), col);
    // Three suites and now0; the units of later do not exist yet. Finalisation adds its three,
    // which makes the 7 below.
    MINITEST_CHECK_EQUAL(master().size(), 4u);

    fw::finalize_setup_phase();
    MINITEST_CHECK_EQUAL(master().size(), 7u);
    MINITEST_CHECK_EQUAL(lazy.size(), 2u);
    MINITEST_CHECK(lazy.pending_generators.empty());
    ut::test_unit const& g1 = fw::get(lazy.children[1], ut::type_any);
    MINITEST_CHECK_EQUAL(g1.full_name(), std::string("lazy/g1"));
    MINITEST_CHECK_EQUAL(join(g1.labels), std::string("l"));
    MINITEST_CHECK_EQUAL(g1.timeout, 9u);
    MINITEST_CHECK_EQUAL(join(fw::get(eager.children[0], ut::type_any).labels), std::string("e"));
    MINITEST_CHECK_EQUAL(order_of(lazy), std::string("g0=1|g1=1"));
}

MINITEST_MAIN()
