// Suites and cases named like the class and the function they test, and the values of checks on
// containers, pairs, tuples, optionals, enumerations ("printed" fails on purpose to show them).
#define QUILL_TEST_MODULE names_module
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace data = quill::unit_test::data;

class MyString {
public:
    explicit MyString(char const* text) : m_text(text) {}
    std::size_t size() const { return std::strlen(m_text); }

private:
    // Not a copy: the text must outlive the object, as the literals used here do.
    char const* m_text;
};

// Anything up to 1, negative numbers included, gives 1. With a 32-bit int the result overflows
// from 13 on.
int Factorial(int n) {
    return n <= 1 ? 1 : n * Factorial(n - 1);
}

enum class colour : char { red = 'r', green = 'g' };

QUILL_AUTO_TEST_SUITE(MyString)
QUILL_AUTO_TEST_CASE(Factorial) {
    // Inside a suite and a case of the same names, Factorial and MyString must still mean the
    // function and the class above.
    QUILL_TEST(Factorial(-5) == 1);
    QUILL_TEST(MyString("abc").size() == 3u);
}
QUILL_AUTO_TEST_CASE(MyString) {
    QUILL_TEST(MyString("").size() == 0u);
}
QUILL_AUTO_TEST_SUITE_END()

QUILL_PARAM_TEST_CASE(Factorial, (int n, int expected),
                      data::zip(data::range(4), data::values(1, 1, 2, 6))) {
    // The rows are (0, 1), (1, 1), (2, 2) and (3, 6).
    QUILL_TEST(Factorial(n) == expected);
}

QUILL_AUTO_TEST_SUITE(printed)
QUILL_AUTO_TEST_CASE(vectors) {
    std::vector<int> const a{1, 2, 3};
    std::vector<int> const b{1, 2, 4};
    QUILL_TEST(a == a);
    // Fails at the last element, 3 against 4; the check before it passes.
    QUILL_TEST(a == b);
    QUILL_CHECK_EQUAL(a, b);
}
QUILL_AUTO_TEST_CASE(pairs_tuples_optionals) {
    QUILL_TEST(std::make_pair(1, std::string("x")) == std::make_pair(2, std::string("x")));
    QUILL_TEST(std::make_tuple(1, 'c', 2.5) == std::make_tuple(1, 'd', 2.5));
    // An empty optional against one holding 3, so both printed forms appear.
    QUILL_TEST(std::optional<int>() == std::optional<int>(3));
}
QUILL_AUTO_TEST_CASE(enumerations) {
    QUILL_TEST(colour::red == colour::green);
}
QUILL_AUTO_TEST_SUITE_END()
