// Every kind of check, passing and failing, at the three tool levels.
#define QUILL_TEST_MODULE check_texts
#include <quill/test/unit_test.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Produces log output for passing and failing checks, so many of the failures here are intended.
// The helpers supply predicates and exceptions with known results, and the suites feed them and
// small fixed values to the check macros. Checks at the warn and check levels let the body
// continue, so one case can show several outcomes; the require level and QUILL_FAIL end the case.
quill::test_tools::assertion_result explained(bool value) {
    quill::test_tools::assertion_result result(value);
    result.message() << "the explanation";
    return result;
}

bool sum_is_even(int a, int b) {
    return (a + b) % 2 == 0;
}

bool says_boom(std::runtime_error const& e) {
    return std::string(e.what()) == "boom";
}

void throws_boom() {
    throw std::runtime_error("boom");
}

// An int is not derived from std::exception, so it takes the path for exceptions of unknown type.
void throws_int() {
    throw 42;
}

void does_nothing() {}

} // namespace

QUILL_AUTO_TEST_SUITE(kinds)

QUILL_AUTO_TEST_CASE(predicate) {
    int x = 1;
    QUILL_CHECK(x == 1);
    QUILL_CHECK(x == 2);
    QUILL_CHECK(explained(true));
    QUILL_CHECK(explained(false));
}

QUILL_AUTO_TEST_CASE(message) {
    int x = 1;
    QUILL_CHECK_MESSAGE(x == 1, "x is " << x);
    QUILL_CHECK_MESSAGE(x == 2, "x is " << x << ", not 2");
    // Here the check has two texts, the one carried by the predicate's result and the one given to
    // the macro.
    QUILL_CHECK_MESSAGE(explained(false), "with a predicate's own message");
}

QUILL_AUTO_TEST_CASE(comparisons) {
    // With 1 and 2 each operator gets a passing check and then a failing one. LE and GE pass on
    // equal operands, the case that tells them apart from LT and GT.
    int a = 1, b = 2;
    QUILL_CHECK_EQUAL(a, 1);
    QUILL_CHECK_EQUAL(a, b);
    QUILL_CHECK_NE(a, b);
    QUILL_CHECK_NE(a, 1);
    QUILL_CHECK_LT(a, b);
    QUILL_CHECK_LT(b, a);
    QUILL_CHECK_LE(a, 1);
    QUILL_CHECK_LE(b, a);
    QUILL_CHECK_GT(b, a);
    QUILL_CHECK_GT(a, b);
    QUILL_CHECK_GE(b, 2);
    QUILL_CHECK_GE(a, b);
}

QUILL_AUTO_TEST_CASE(closeness) {
    double x = 1.0, y = 1.001;
    // CLOSE takes its tolerance in percent and CLOSE_FRACTION as a fraction, so 1 and 0.01 both
    // mean one percent. 1.0 and 1.001 differ by about 0.1 percent and pass; 1.0 and 1.1 differ by
    // about ten and fail.
    QUILL_CHECK_CLOSE(x, y, 1);
    QUILL_CHECK_CLOSE(x, 1.1, 1);
    QUILL_CHECK_CLOSE_FRACTION(x, y, 0.01);
    QUILL_CHECK_CLOSE_FRACTION(x, 1.1, 0.01);
    // Two zeros are an edge case, since a relative difference would divide zero by zero.
    QUILL_CHECK_CLOSE(0.0, 0.0, 1e-6);
    QUILL_CHECK_SMALL(y - x, 0.01);
    // The magnitude counts, not the sign: 0.5 exceeds 0.1.
    QUILL_CHECK_SMALL(-0.5, 0.1);
}

QUILL_AUTO_TEST_CASE(bitwise) {
    unsigned a = 0x5, b = 0x5, c = 0x6;
    QUILL_CHECK_BITWISE_EQUAL(a, b);
    // 101 and 110 in binary differ in the two lowest bits.
    QUILL_CHECK_BITWISE_EQUAL(a, c);
    // The operands have the same value but different widths.
    QUILL_CHECK_BITWISE_EQUAL(short(1), 1LL);
}

QUILL_AUTO_TEST_CASE(predicate_with_arguments) {
    int a = 1, b = 3, c = 4;
    // The arguments are parenthesised to pass as one macro argument. 1 + 3 is even and passes; 1 +
    // 4 is odd and fails.
    QUILL_CHECK_PREDICATE(sum_is_even, (a, b));
    QUILL_CHECK_PREDICATE(sum_is_even, (a, c));
}

QUILL_AUTO_TEST_CASE(collections) {
    std::vector<int> const v{1, 2, 3}, same{1, 2, 3}, other{1, 5};
    QUILL_CHECK_EQUAL_COLLECTIONS(v.begin(), v.end(), same.begin(), same.end());
    // The ranges differ both at index 1, 2 against 5, and in length, 3 against 2.
    QUILL_CHECK_EQUAL_COLLECTIONS(v.begin(), v.end(), other.begin(), other.end());
}

QUILL_AUTO_TEST_CASE(exceptions) {
    QUILL_CHECK_THROW(throws_boom(), std::runtime_error);
    QUILL_CHECK_THROW(does_nothing(), std::runtime_error);
    QUILL_CHECK_NO_THROW(does_nothing());
    QUILL_CHECK_NO_THROW(throws_boom());
    QUILL_CHECK_NO_THROW(throws_int());
    QUILL_CHECK_EXCEPTION(throws_boom(), std::runtime_error, says_boom);
    // The type matches but the text is not "boom", so the predicate rejects it; the next check
    // fails earlier, because nothing is thrown.
    QUILL_CHECK_EXCEPTION(throw std::runtime_error("bang"), std::runtime_error, says_boom);
    QUILL_CHECK_EXCEPTION(does_nothing(), std::runtime_error, says_boom);
}

QUILL_AUTO_TEST_CASE(built_assertions) {
    int a = 1, b = 2;
    std::string s = "text";
    // The only check in this case that passes; a - 1 below is 0 and so counts as false.
    QUILL_TEST(a + 1 == b);
    QUILL_TEST(a == b);
    QUILL_TEST(a != 1);
    QUILL_TEST(b < a);
    QUILL_TEST(b <= a);
    QUILL_TEST(a > b);
    QUILL_TEST(a >= b);
    QUILL_TEST(s == "other");
    QUILL_TEST(a - 1);
    QUILL_TEST(explained(false));
}

QUILL_AUTO_TEST_CASE(printed_values) {
    bool t = true;
    char letter = 'a', newline = '\n';
    unsigned char byte = 200;
    char const* null_text = nullptr;
    char const* text = "abc";
    std::string copy = "abc";
    wchar_t const* null_wide = nullptr;
    QUILL_CHECK_EQUAL(t, false);
    QUILL_CHECK_EQUAL(letter, newline);
    QUILL_CHECK_EQUAL(byte, 1);
    QUILL_CHECK_EQUAL(null_text, text);
    // The same text at two addresses, so the result shows whether contents or pointers are
    // compared.
    QUILL_CHECK_EQUAL(text, copy.c_str());
    QUILL_CHECK_NE(null_wide, null_wide);
}

// Each argument is evaluated once, whether the check passes or fails.
QUILL_AUTO_TEST_CASE(arguments_evaluated_once) {
    int calls = 0;
    auto next = [&calls] { return ++calls; };
    QUILL_CHECK_EQUAL(next(), 1);
    QUILL_CHECK_EQUAL(next(), 0);
    QUILL_TEST(next() == 0);
    QUILL_CHECK_CLOSE(double(next()), 4.0, 1);
    QUILL_CHECK_PREDICATE([](int a, int b) { return a > b; }, (next(), 10));
    QUILL_CHECK_MESSAGE(next() == 0, "calls so far: " << calls);
    // Six checks above call next() once each, whether they passed or failed; a second evaluation
    // anywhere would push the count past 6.
    QUILL_CHECK_EQUAL(calls, 6);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(levels)

QUILL_AUTO_TEST_CASE(warn_and_error) {
    QUILL_WARN(1 == 2);
    QUILL_WARN_EQUAL(1, 2);
    QUILL_TEST_WARN(1 == 2);
    QUILL_ERROR("reported as an error");
    // The module macro is defined at the top of the file, so this passes; the next name is not
    // defined and fails.
    QUILL_CHECK(QUILL_IS_DEFINED(QUILL_TEST_MODULE));
    QUILL_CHECK(QUILL_IS_DEFINED(QUILL_SYMBOL_NOBODY_DEFINES));
}

QUILL_AUTO_TEST_CASE(require_ends_the_case) {
    QUILL_REQUIRE_EQUAL(1, 2);
    // If this text shows up in the log, the failed requirement did not end the case.
    QUILL_ERROR("never reached");
}

QUILL_AUTO_TEST_CASE(test_require_ends_the_case) {
    QUILL_TEST_REQUIRE(1 == 2);
    QUILL_ERROR("never reached");
}

QUILL_AUTO_TEST_CASE(fail_ends_the_case) {
    QUILL_FAIL("stop");
    QUILL_ERROR("never reached");
}

QUILL_AUTO_TEST_SUITE_END()

// Floating-point values that differ are printed so that they differ.
QUILL_AUTO_TEST_SUITE(floats)

QUILL_AUTO_TEST_CASE(sum_is_not_exact) {
    // The sum is 0.30000000000000004, and at six digits both sides would print as 0.3.
    QUILL_CHECK_EQUAL(0.1 + 0.2, 0.3);
    // 0.1f + 0.2f rounds to the same float as 0.3f, so a small term is added to make the sides
    // differ.
    QUILL_CHECK_EQUAL(0.1f + 0.2f, 0.3f + 0.0000001f);
}

QUILL_AUTO_TEST_SUITE_END()
