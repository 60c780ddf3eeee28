// A tree whose results exercise every line of the plain report.
#define QUILL_TEST_MODULE report
#include <quill/test/unit_test.hpp>

QUILL_AUTO_TEST_SUITE(passing)

QUILL_AUTO_TEST_CASE(three_checks) {
    QUILL_CHECK(true);
    QUILL_CHECK(true);
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_CASE(one_check) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(failing)

QUILL_AUTO_TEST_CASE(two_failures) {
    QUILL_CHECK(false);
    // Reached even though the check above failed, because a failed QUILL_CHECK does not end the
    // case; that gives the case its two failures.
    QUILL_CHECK(false);
}

// The single failing check matches the one failure that is declared as expected.
QUILL_AUTO_TEST_CASE(expected_failure, *quill::unit_test::expected_failures(1)) {
    QUILL_CHECK(false);
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_CASE(only_a_warning) {
    QUILL_WARN(false);
}

QUILL_AUTO_TEST_CASE(aborted) {
    // Unlike QUILL_CHECK, a failed QUILL_REQUIRE ends the case at once, which makes it count as
    // aborted.
    QUILL_REQUIRE(false);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(skipped, *quill::unit_test::disabled())

QUILL_AUTO_TEST_CASE(never_runs) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()

// Enabled, but skipped when its turn comes: listed without its children.
QUILL_AUTO_TEST_SUITE(skipped_by_precondition,
                      *quill::unit_test::precondition([](quill::unit_test::unit_id) {
                          // Returns false for whatever unit it is asked about, so the suite's turn
                          // always ends in a skip.
                          return quill::test_tools::assertion_result(false);
                      }))

QUILL_AUTO_TEST_CASE(not_listed) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()
