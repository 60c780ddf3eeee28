// A named list that holds a type twice is refused when a case template is
// instantiated with it, naming the instantiation.
#define QUILL_TEST_MODULE refused
#include <quill/test/unit_test.hpp>

#include <tuple>

using twice = std::tuple<char, short, char>;

QUILL_TYPED_TEST_CASE_TEMPLATE(deferred, T) {
    QUILL_TEST(sizeof(T) > 0u);
}
QUILL_TYPED_TEST_CASE_INSTANTIATE(deferred, twice)
