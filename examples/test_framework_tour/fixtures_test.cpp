// Fixtures: per test case, per suite, by decorator, and global.
#include <quill/test/unit_test.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace ut = quill::unit_test;

// [fixture_class]
// A fixture is any default-constructible class. Its constructor and
// destructor run around each test case; setup() and teardown() run too, right
// after the constructor and right before the destructor, when the class has
// them (public or protected, without arguments). They are found by name at
// compile time: a misspelt one (setUp) is simply never called.
struct inventory {
    inventory() { items = {"bolt", "nut"}; }
    void setup() { items.push_back("washer"); }
    void teardown() { items.clear(); }

    std::vector<std::string> items;
};

// The test case body is a member function of a class derived from the
// fixture: its members are in scope.
QUILL_FIXTURE_TEST_CASE(fixture_members_are_in_scope, inventory) {
    QUILL_CHECK_EQUAL(items.size(), 3u);
    QUILL_CHECK_EQUAL(items.back(), "washer");
}
// [fixture_class]

// [fixture_suite]
// Every test case of the suite gets its own fresh inventory.
QUILL_FIXTURE_TEST_SUITE(stock, inventory)

QUILL_AUTO_TEST_CASE(remove_one) {
    items.pop_back();
    QUILL_CHECK_EQUAL(items.size(), 2u);
}

QUILL_AUTO_TEST_CASE(still_three) {
    QUILL_CHECK_EQUAL(items.size(), 3u);
}

QUILL_AUTO_TEST_SUITE_END()
// [fixture_suite]

// [fixture_decorator]
// A decorator fixture runs around a unit (a whole suite here) without giving
// its members to the bodies: for set-up that only has side effects.
static int connections = 0;

QUILL_AUTO_TEST_SUITE(database, *ut::fixture([] { ++connections; }, [] { --connections; }))

QUILL_AUTO_TEST_CASE(connected_while_the_suite_runs) {
    QUILL_CHECK_EQUAL(connections, 1);
}

QUILL_AUTO_TEST_SUITE_END()
// [fixture_decorator]

// [global_fixture]
// A global fixture lives from before the first test to after the last one.
struct announce_run {
    announce_run() { std::cout << "global fixture: set up\n"; }
    ~announce_run() { std::cout << "global fixture: torn down\n"; }
};
QUILL_GLOBAL_FIXTURE(announce_run);
// [global_fixture]
