// A type listed twice (here through an alias) is refused, naming the
// declaration.
#define QUILL_TEST_MODULE refused
#include <quill/test/unit_test.hpp>

using number = int;

QUILL_TYPED_TEST_CASE(twice, T, (int, long, number)) {
    QUILL_TEST(sizeof(T) > 0u);
}
