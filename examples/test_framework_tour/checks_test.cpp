// The checking macros, one family per test case. All of them pass; the
// level of a family is its prefix: QUILL_WARN_ (a warning, the test still
// passes), QUILL_CHECK_ (an error, the test goes on), QUILL_REQUIRE_ (an
// error that ends the test case).
#include <quill/test/unit_test.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

QUILL_AUTO_TEST_SUITE(checks)

// [plain]
QUILL_AUTO_TEST_CASE(plain_conditions) {
    int const answer = 42;
    QUILL_WARN(answer > 0);
    QUILL_CHECK(answer % 2 == 0);
    QUILL_REQUIRE(answer != 0);
    QUILL_CHECK_MESSAGE(answer < 100, "answer is " << answer); // message on failure
    // QUILL_TEST takes an expression and prints both sides when it fails.
    QUILL_TEST(answer == 6 * 7);
    QUILL_TEST(std::string("abc") < std::string("abd"));
}
// [plain]

// [comparisons]
QUILL_AUTO_TEST_CASE(comparisons) {
    QUILL_CHECK_EQUAL(2 + 2, 4); // a failure prints [left != right]
    QUILL_CHECK_NE(1, 2);
    QUILL_CHECK_LT(1, 2);
    QUILL_CHECK_LE(2, 2);
    QUILL_CHECK_GT(3, 2);
    QUILL_CHECK_GE(3, 3);
    QUILL_CHECK_BITWISE_EQUAL(0b1010, 10); // a failure names the differing bits
}
// [comparisons]

// [floating_point]
QUILL_AUTO_TEST_CASE(floating_point) {
    double const third = 1.0 / 3;
    QUILL_CHECK_CLOSE(third * 3, 1.0, 0.0001);            // tolerance in percent
    QUILL_CHECK_CLOSE_FRACTION(third * 3, 1.0, 0.000001); // tolerance as a fraction
    QUILL_CHECK_SMALL(std::sin(0.0), 1e-12);              // absolute tolerance
}
// [floating_point]

// [collections]
QUILL_AUTO_TEST_CASE(collections_and_predicates) {
    std::vector<int> const got{1, 2, 3};
    int const expected[] = {1, 2, 3};
    QUILL_CHECK_EQUAL_COLLECTIONS(got.begin(), got.end(), std::begin(expected), std::end(expected));
    auto const is_even = [](int x) { return x % 2 == 0; };
    QUILL_CHECK_PREDICATE(is_even, (got[1])); // arguments in parentheses
}
// [collections]

// [exceptions]
QUILL_AUTO_TEST_CASE(exceptions) {
    auto const parse = [](std::string const& s) { return std::stoi(s); };
    QUILL_CHECK_THROW(parse("x"), std::invalid_argument);
    QUILL_CHECK_EXCEPTION(parse("99999999999"), std::out_of_range,
                          [](std::out_of_range const& e) { return e.what() != nullptr; });
    QUILL_CHECK_NO_THROW(parse("12"));
}
// [exceptions]

// [deaths]
QUILL_AUTO_TEST_CASE(deaths) {
    auto const checked_divide = [](int a, int b) {
        if (b == 0) {
            std::fputs("division by zero\n", stderr);
            std::abort();
        }
        return a / b;
    };
    // Each statement runs in a child process: what it does never reaches this one.
    QUILL_CHECK_DEATH(checked_divide(1, 0), "division by zero");
    QUILL_CHECK_EXIT(std::exit(3), 3);
}
// [deaths]

// [context]
QUILL_AUTO_TEST_CASE(context_and_messages) {
    for (int row = 0; row < 2; ++row) {
        // Printed with every failure in the statement or block it heads.
        QUILL_TEST_CONTEXT("row " << row) {
            QUILL_TEST_INFO("checked by the tour"); // for the next assertion only
            QUILL_CHECK_GE(row, 0);
        }
    }
    QUILL_TEST_CHECKPOINT("after the rows"); // named in a later crash report
    QUILL_TEST_MESSAGE("a line in the log at --log_level=message");
}
// [context]

QUILL_AUTO_TEST_SUITE_END()
