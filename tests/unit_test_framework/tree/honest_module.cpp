// Runs whose result must not read as success: cases that never start, an allowance of a case that
// does not run, dependencies on units that never ran, and checks made outside a test body (in an
// observer's notification, a precondition, a global fixture).
#define QUILL_TEST_MODULE honest_module
#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/unit_test.hpp>

#include <stdexcept>

namespace ut = quill::unit_test;

namespace {

struct throwing_fixture {
    throwing_fixture() { throw std::runtime_error("fixture constructor failed"); }
};

// Checks in the global fixture count against the master suite.
struct checking_global_fixture {
    void setup() { QUILL_CHECK_MESSAGE(true, "global fixture set up"); }
};

// A failure that stops the walk.
[[noreturn]] void fail_critically(char const* what) {
    throw quill::execution_exception(
        quill::execution_exception::user_fatal_error, what,
        quill::execution_exception::location("honest_module.cpp", 1, ""));
}

quill::test_tools::assertion_result not_today(ut::unit_id) {
    return quill::test_tools::assertion_result(false);
}

// A precondition that checks something itself.
quill::test_tools::assertion_result checking_precondition(ut::unit_id) {
    QUILL_CHECK_MESSAGE(1 + 1 == 3, "checked in a precondition");
    return quill::test_tools::assertion_result(true);
}

// An observer that checks when one case starts.
struct watcher : ut::global_configuration {
    void test_unit_start(ut::test_unit const& tu) override {
        if (tu.name == "watched")
            QUILL_CHECK_MESSAGE(false, "checked by an observer");
    }
};
watcher const the_watcher;

} // namespace

QUILL_GLOBAL_FIXTURE(checking_global_fixture);

// The fixture throws: neither case runs, and the allowance does not hide it.
QUILL_AUTO_TEST_SUITE(fixture_throws, *ut::expected_failures(1) * ut::fixture<throwing_fixture>())
QUILL_AUTO_TEST_CASE(c1) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(c2) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()

// Only units that run bring their allowance.
QUILL_AUTO_TEST_SUITE(allowance)
QUILL_AUTO_TEST_CASE(fails_once) {
    QUILL_CHECK(1 + 1 == 3);
}
QUILL_AUTO_TEST_CASE(allowed_but_off, *ut::expected_failures(1) * ut::disabled()) {}
QUILL_AUTO_TEST_CASE(allowed_but_filtered, *ut::expected_failures(1)) {}
QUILL_AUTO_TEST_SUITE_END()

// A critical error stops the walk: the cases after it never start.
QUILL_AUTO_TEST_SUITE(crash)
QUILL_AUTO_TEST_CASE(fatal) {
    fail_critically("fatal failure");
}
QUILL_AUTO_TEST_CASE(dropped) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()
QUILL_AUTO_TEST_CASE(after_dropped, *ut::depends_on("crash/dropped")) {
    QUILL_CHECK(true);
}

// A suite skipped by its precondition skips its cases too.
QUILL_AUTO_TEST_SUITE(not_ready, *ut::precondition(&not_today))
QUILL_AUTO_TEST_CASE(x) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()
QUILL_AUTO_TEST_CASE(after_not_ready, *ut::depends_on("not_ready/x")) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE(outside_bodies)
QUILL_AUTO_TEST_CASE(watched) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(checked_precondition, *ut::precondition(&checking_precondition)) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(goes_on) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()

// In random order a critical error drops the rest of its rank: whichever case
// runs first, the other never starts, and the case that depends on it does
// not run either.
QUILL_AUTO_TEST_SUITE(crash_random)
QUILL_AUTO_TEST_CASE(fatal_a) {
    fail_critically("fatal a");
}
QUILL_AUTO_TEST_CASE(fatal_b) {
    fail_critically("fatal b");
}
QUILL_AUTO_TEST_SUITE_END()
QUILL_AUTO_TEST_CASE(after_random, *ut::depends_on("crash_random/fatal_a")) {
    QUILL_CHECK(true);
}
