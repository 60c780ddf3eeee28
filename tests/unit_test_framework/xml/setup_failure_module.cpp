// A module whose global fixture fails before any unit starts.
#define QUILL_TEST_MODULE setup_failure
#include <quill/test/unit_test.hpp>

#include <stdexcept>

struct failing_setup {
    failing_setup() { throw std::runtime_error("global setup failed ]]>"); }
};
QUILL_GLOBAL_FIXTURE(failing_setup);

QUILL_AUTO_TEST_CASE(never_runs) {
    QUILL_CHECK(true);
}
