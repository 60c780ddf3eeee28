// One case per decorator, for quill_discover_tests to register each: the
// listing gives some of them fields beyond the name, the file and the labels
// (a timeout, expected failures, also on the suites above them).
#define QUILL_TEST_MODULE decorated_module
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

namespace ut = quill::unit_test;
namespace data = ut::data;

namespace {

quill::test_tools::assertion_result never(ut::unit_id) {
    return false;
}

} // namespace

QUILL_AUTO_TEST_SUITE(decorators)

QUILL_AUTO_TEST_CASE(plain) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(label, *ut::label("labelled")) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(description, *ut::description("described")) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(timeout, *ut::timeout(60)) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(expected_failures, *ut::expected_failures(1)) {
    QUILL_CHECK_MESSAGE(false, "the expected failure");
}
QUILL_AUTO_TEST_CASE(depends_on, *ut::depends_on("decorators/plain")) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(disabled, *ut::disabled()) {
    QUILL_CHECK(true);
}
// Skipped: CTest counts it so.
QUILL_AUTO_TEST_CASE(precondition, *ut::precondition(&never)) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(fixture, *ut::fixture([] {}, [] {})) {
    QUILL_CHECK(true);
}
QUILL_PARAM_TEST_CASE(parameterised, (int x), data::values(1, 2), *ut::timeout(60)) {
    QUILL_CHECK(x > 0);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(timed_suite, *ut::timeout(60))
QUILL_AUTO_TEST_CASE(inside) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()
