// Typed test cases over named type lists (std::tuple aliases and
// quill::unit_test::type_list), in parentheses or not, and the deferred form:
// a case template defined once and instantiated for lists in two suites.
#define QUILL_TEST_MODULE typed_lists_module
#include <quill/test/unit_test.hpp>

#include <string>
#include <tuple>

namespace ut = quill::unit_test;

namespace {

using integers = std::tuple<short, int, long>;
using texts = ut::type_list<std::string, char const*>;
using only_int = ut::type_list<int>;

template <class T>
struct zeroed {
    T value{};
};

} // namespace

// Defined once, outside every suite; instantiated below.
QUILL_TYPED_TEST_CASE_TEMPLATE(round_trip, T) {
    T const value = T(7);
    QUILL_TEST(T(value) == value);
}

QUILL_TYPED_FIXTURE_TEST_CASE_TEMPLATE(starts_zero, zeroed, T) {
    QUILL_TEST(this->value == T(0));
}

QUILL_AUTO_TEST_SUITE(named)

QUILL_TYPED_TEST_CASE(widths, T, integers) {
    QUILL_TEST(sizeof(T) >= sizeof(short));
}
// The only entry of a parenthesised list, when it is a list, is expanded.
QUILL_TYPED_TEST_CASE(widths_in_parentheses, T, (integers)) {
    QUILL_TEST(sizeof(T) >= sizeof(short));
}
QUILL_TYPED_TEST_CASE(quill_list, T, texts, *ut::label("text")) {
    QUILL_TEST(sizeof(T) > 0u);
}
QUILL_TYPED_TEST_CASE(one_type, T, only_int) {
    QUILL_TEST(sizeof(T) == sizeof(int));
}
QUILL_TYPED_FIXTURE_TEST_CASE(with_fixture, zeroed, T, integers) {
    QUILL_TEST(this->value == 0);
}
// A tuple written in the list as one of several types is a type.
QUILL_TYPED_TEST_CASE(tuple_as_type, T, (int, std::tuple<int, char>)) {
    QUILL_TEST(sizeof(T) >= sizeof(int));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(numbers)
QUILL_TYPED_TEST_CASE_INSTANTIATE(round_trip, integers)
QUILL_TYPED_TEST_CASE_INSTANTIATE(starts_zero, (int, double))
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(characters)
QUILL_TYPED_TEST_CASE_INSTANTIATE(round_trip, (char, unsigned char), *ut::label("chars"))
QUILL_AUTO_TEST_SUITE_END()
