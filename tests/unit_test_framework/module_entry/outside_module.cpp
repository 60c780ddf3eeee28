// Failed checks while no test runs: in a static constructor, in the
// initialisation function and after unit_test_main. Each is written to
// standard error with its place; the run, whose own case passes, fails.
#define QUILL_TEST_MODULE outside_checks
#define QUILL_TEST_NO_MAIN
#include <quill/test/unit_test.hpp>

namespace {

struct checked_early {
    checked_early() {
        int const answer = 41;
        QUILL_CHECK_EQUAL(answer, 42);
    }
} const early;

bool init_module() {
    QUILL_WARN_MESSAGE(false, "a warning in the initialisation function");
    QUILL_CHECK_MESSAGE(false, "a check in the initialisation function");
    return true;
}

} // namespace

QUILL_AUTO_TEST_CASE(passes) {
    QUILL_CHECK(true);
}

int main(int argc, char* argv[]) {
    int const result = quill::unit_test::unit_test_main(&init_module, argc, argv);
    QUILL_CHECK_MESSAGE(false, "a check after the run");
    return result;
}
