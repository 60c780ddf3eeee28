// A name in place of the type list that is not a list is refused, naming
// the declaration.
#define QUILL_TEST_MODULE refused
#include <quill/test/unit_test.hpp>

using not_a_list = int;

QUILL_TYPED_TEST_CASE(widths, T, not_a_list) {
    QUILL_TEST(sizeof(T) > 0u);
}
