// A whole test module: the order of a run, skips and their reasons, the
// end-of-case checks, a critical failure, random order and result codes, as
// the log, the report and the exit code show them.
#define QUILL_TEST_MODULE run_loop_module
#include <quill/test/execution_monitor.hpp>
#include <quill/test/unit_test.hpp>

#include <iostream>
#include <stdexcept>

namespace ut = quill::unit_test;

namespace {

// Each line is printed from the constructor or destructor, so its place in the output shows when
// the framework builds and destroys the fixture relative to the cases.
struct announce {
    announce() { std::cout << "global fixture set up\n"; }
    ~announce() { std::cout << "global fixture torn down\n"; }
};

// The unit id is ignored, so a unit guarded by this is refused every time; the message travels
// with the false result as the reason.
quill::test_tools::assertion_result not_today(ut::unit_id) {
    quill::test_tools::assertion_result r(false);
    r.message() << "not today";
    return r;
}

} // namespace

QUILL_GLOBAL_FIXTURE(announce);

QUILL_AUTO_TEST_SUITE(ordered)

QUILL_AUTO_TEST_CASE(later, *ut::depends_on("ordered/early")) {
    QUILL_CHECK(true);
}

// Declared after the case that depends on it, so declaration order alone would run the two the
// wrong way round.
QUILL_AUTO_TEST_CASE(early) {
    QUILL_CHECK(1 + 1 == 2);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(skips)

QUILL_AUTO_TEST_CASE(off, *ut::disabled()) {}

QUILL_AUTO_TEST_CASE(not_ready, *ut::precondition(&not_today)) {}

QUILL_AUTO_TEST_CASE(failing) {
    QUILL_CHECK(1 == 2);
}

// The check here would pass, so a skip can only come from the failed dependency.
QUILL_AUTO_TEST_CASE(needs_failing, *ut::depends_on("skips/failing")) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(checks)

QUILL_AUTO_TEST_CASE(nothing_checked) {}

// One check fails against an allowance of two, so the count falls short by one.
QUILL_AUTO_TEST_CASE(fewer_failures, *ut::expected_failures(2)) {
    QUILL_CHECK(1 == 2);
}

QUILL_AUTO_TEST_CASE(throws, *ut::expected_failures(1)) {
    throw std::logic_error("thrown on purpose");
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(critical)

QUILL_AUTO_TEST_CASE(fatal) {
    throw quill::execution_exception(quill::execution_exception::user_fatal_error, "fatal failure",
                                     quill::execution_exception::location("run_module.cpp", 1, ""));
}

QUILL_AUTO_TEST_CASE(never_runs) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(shuffled)

QUILL_AUTO_TEST_CASE(one) {
    QUILL_TEST_MESSAGE("one");
}
QUILL_AUTO_TEST_CASE(two) {
    QUILL_TEST_MESSAGE("two");
}
QUILL_AUTO_TEST_CASE(three) {
    QUILL_TEST_MESSAGE("three");
}
QUILL_AUTO_TEST_CASE(four) {
    QUILL_TEST_MESSAGE("four");
}
// Even when the order is random, this case has to come after "one"; the other three are free to
// land anywhere.
QUILL_AUTO_TEST_CASE(five, *ut::depends_on("shuffled/one")) {
    QUILL_TEST_MESSAGE("five runs after one");
}

QUILL_AUTO_TEST_SUITE_END()
