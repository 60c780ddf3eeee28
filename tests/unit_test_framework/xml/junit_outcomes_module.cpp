// One case of every outcome a JUnit reader tells apart: passed, failed, an
// error, a failed requirement, failures within and beyond the allowance,
// timed out, skipped, disabled, never run behind a suite fixture that fails.
#define QUILL_TEST_MODULE junit_outcomes
#include <quill/test/unit_test.hpp>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace ut = quill::unit_test;

QUILL_AUTO_TEST_SUITE(outcomes)

QUILL_AUTO_TEST_CASE(passes) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(fails) {
    QUILL_CHECK(1 + 1 == 3);
}
QUILL_AUTO_TEST_CASE(throws) {
    throw std::runtime_error("thrown by the body");
}
QUILL_AUTO_TEST_CASE(requirement_fails) {
    QUILL_REQUIRE(1 + 1 == 3);
}
QUILL_AUTO_TEST_CASE(within_allowance, *ut::expected_failures(1)) {
    QUILL_CHECK(1 + 1 == 3);
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(beyond_allowance, *ut::expected_failures(1)) {
    QUILL_CHECK(1 + 1 == 3);
    QUILL_CHECK(2 + 2 == 5);
}
QUILL_AUTO_TEST_CASE(times_out, *ut::timeout(1)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
}
QUILL_AUTO_TEST_CASE(skipped, *ut::depends_on("outcomes/fails")) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(disabled, *ut::disabled()) {}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(fixture_fails, *ut::fixture([] { throw std::runtime_error("setup failed"); }))
QUILL_AUTO_TEST_CASE(never_runs) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()
