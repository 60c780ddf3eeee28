// Decorators: labels, descriptions, dependencies, preconditions, time limits,
// expected failures and conditional enabling.
#include <quill/test/unit_test.hpp>

#include <chrono>
#include <thread>

namespace ut = quill::unit_test;

QUILL_AUTO_TEST_SUITE(decorated, *ut::label("tour"))

// [decorators]
QUILL_AUTO_TEST_CASE(loads_settings,
                     *ut::label("io") * ut::description("reads the defaults") * ut::timeout(5)) {
    QUILL_CHECK(true);
}

// Runs after loads_settings, and is skipped when that one fails.
QUILL_AUTO_TEST_CASE(uses_settings, *ut::depends_on("decorated/loads_settings")) {
    QUILL_CHECK(true);
}

// One failing assertion is expected: the case passes with it.
QUILL_AUTO_TEST_CASE(known_off_by_one, *ut::expected_failures(1)) {
    int const pages = 10 / 3; // rounds down; the report wants 4
    QUILL_CHECK_EQUAL(pages, 4);
}

// Enabled by default only where the condition holds at compile time.
#if defined(_WIN32)
constexpr bool on_windows = true;
#else
constexpr bool on_windows = false;
#endif
QUILL_AUTO_TEST_CASE(only_on_windows, *ut::enable_if<on_windows>()) {
    QUILL_CHECK(true);
}

// Asked at run time, just before the case would run.
static quill::test_tools::assertion_result network_available(ut::unit_id) {
    quill::test_tools::assertion_result result(false);
    result.message() << "no network in the example";
    return result;
}
QUILL_AUTO_TEST_CASE(downloads_update, *ut::precondition(network_available)) {
    QUILL_CHECK(false); // never reached: the precondition fails
}
// [decorators]

QUILL_AUTO_TEST_SUITE_END()
