// A value-parameterised case declared with quill/test/unit_test.hpp alone:
// the first error names the header it needs.
#define QUILL_TEST_MODULE refused
#include <quill/test/unit_test.hpp>

namespace data = quill::unit_test::data;

QUILL_PARAM_TEST_CASE(squares, (int x), data::values(1, 2)) {
    QUILL_TEST(x > 0);
}
