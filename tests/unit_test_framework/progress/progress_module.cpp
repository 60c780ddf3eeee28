// Runs for the progress bar: 4 cases, 100 cases, and a suite of 3 cases that
// is skipped at run time beside a disabled case.
#define QUILL_TEST_MODULE progress
#include <quill/test/execution_monitor.hpp>
#include <quill/test/unit_test.hpp>

#include <string>
#include <vector>

namespace ut = quill::unit_test;

namespace {

void passes() {
    QUILL_CHECK(true);
}

// Cases named case_0 ... case_<n-1> in the current suite.
bool add_cases(int n) {
    for (int i = 0; i < n; ++i) {
        std::string const name = "case_" + std::to_string(i);
        static_cast<void>(ut::ut_detail::auto_test_unit_registrar(
            ut::make_test_case(&passes, name, __FILE__, __LINE__),
            ut::decorator::collector_t::instance()));
    }
    return true;
}

} // namespace

QUILL_AUTO_TEST_SUITE(four)
[[maybe_unused]] static bool const cases = add_cases(4);
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(hundred)
[[maybe_unused]] static bool const cases = add_cases(100);
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(skipping)
QUILL_AUTO_TEST_CASE(fails) {
    QUILL_CHECK(false);
}
QUILL_AUTO_TEST_CASE(switched_off, *ut::disabled()) {}
QUILL_AUTO_TEST_SUITE(dependent, *ut::depends_on("skipping/fails"))
[[maybe_unused]] static bool const cases = add_cases(3);
QUILL_AUTO_TEST_SUITE_END()
QUILL_AUTO_TEST_SUITE_END()

// The second of four cases fails critically: the walk stops, the bar still
// ends full and ends its line.
QUILL_AUTO_TEST_SUITE(critical)
QUILL_AUTO_TEST_CASE(first) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(fatal) {
    throw quill::execution_exception(quill::execution_exception::user_fatal_error, "fatal",
                                     quill::execution_exception::location("progress", 1, ""));
}
QUILL_AUTO_TEST_CASE(third) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(fourth) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()
