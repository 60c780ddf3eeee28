// Data sources that cannot give rows, chosen by the module's own arguments
// (after "--"): they are setup errors of the run, reported as such.
#define QUILL_TEST_MODULE bad_source_module
#include <quill/test/framework.hpp>
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace ut = quill::unit_test;
namespace data = quill::unit_test::data;

namespace {

bool asked(char const* what) {
    ut::master_test_suite_t const& master = ut::framework::master_test_suite();
    for (int i = 1; i < master.arg_count; ++i)
        if (std::strcmp(master.arg_values[i], what) == 0)
            return true;
    return false;
}

std::vector<int> rows_of_a_failing_lookup() {
    if (asked("throw"))
        throw std::runtime_error("the table of inputs is missing");
    return {1};
}

} // namespace

QUILL_PARAM_TEST_CASE(stepped, (int i), data::range(0, 3, asked("zero_step") ? 0 : 1)) {
    QUILL_TEST(i < 3);
}

QUILL_PARAM_TEST_CASE(zipped, (int a, int b),
                      data::zip(data::range(2), data::range(asked("mismatch") ? 3 : 2))) {
    QUILL_TEST(a == b);
}

QUILL_PARAM_TEST_CASE(looked_up, (int n), rows_of_a_failing_lookup()) {
    QUILL_TEST(n == 1);
}
