// The assertion tools' building blocks: results, value printing, C string
// comparison, symbol tests and the failure texts of each check kind.
#include <quill/test/test_tools.hpp>

#include "minitest.hpp"
#include "printed.hpp"

#include <sstream>
#include <string>
#include <utility>

// Checks the parts an assertion's verdict and failure text are built from, by calling them
// directly instead of through the framework's check macros. Verdicts travel as assertion_result
// objects, whose optional message is read back through message_of and compared literally.
// Descriptions and operand values travel as lazy_ostream chains, which prod_report_format joins
// with the check kind and the verdict's message into the final text. The type declared here opts
// out of value printing, so that printed_values can look at that path too.
struct unprintable {
    int value;
};
QUILL_TEST_DONT_PRINT_LOG_VALUE(unprintable)

using namespace quill::test_tools;
using namespace quill::test_tools::tt_detail;
using quill::cstring;
using quill::unit_test::lazy_ostream;

namespace {

std::string message_of(assertion_result const& r) {
    return r.message().str();
}

} // namespace

MINITEST_CASE(assertion_result_message_is_made_on_first_use) {
    assertion_result r(true);
    MINITEST_CHECK(r.has_empty_message());
    MINITEST_CHECK(static_cast<bool>(r));
    MINITEST_CHECK(!!r);
    // Copied while no message exists yet: the stream is first created by the message() call on the
    // copy.
    assertion_result copy = r;
    copy.message() << "shared";
    MINITEST_CHECK(!copy.has_empty_message());
    // Once a message exists, copies share it: " text" is appended through second and read back
    // through copy.
    assertion_result second = copy;
    second.message() << " text";
    MINITEST_CHECK_EQUAL(message_of(copy), "shared text");
    // Assigning a bool replaces the verdict alone; the message stays attached.
    second = false;
    MINITEST_CHECK(!second);
    MINITEST_CHECK_EQUAL(message_of(second), "shared text");
    assertion_result moved = std::move(second);
    MINITEST_CHECK_EQUAL(message_of(moved), "shared text");
    // A stream that exists but holds nothing still counts as a message.
    assertion_result empty(false);
    // Called for its side effect, the creation of the stream.
    empty.message();
    MINITEST_CHECK(!empty.has_empty_message());
    MINITEST_CHECK_EQUAL(message_of(empty), "");
}

// The value goes in brackets before the details, which follow ": " unless they bring their own
// bracket. A value that starts with a line break is a listing and goes last, after a full stop:
// "\nlong listing" with "why" gives ": why.\nlong listing".
MINITEST_CASE(format_assertion_result_composition) {
    struct row {
        char const* value;
        char const* details;
        char const* message;
    } const rows[] = {
        {"1 != 2", "", " [1 != 2]"},
        {"", "[details]", " [details]"},
        {"", "plain details", ": plain details"},
        {"1 != 2", "why", " [1 != 2]: why"},
        {"\nlong listing", "", ".\nlong listing"},
        {"\nlong listing", "why", ": why.\nlong listing"},
    };
    for (row const& r : rows) {
        assertion_result const result = format_assertion_result(r.value, r.details);
        MINITEST_CHECK(!result);
        MINITEST_CHECK_EQUAL(message_of(result), r.message);
    }
    // With neither part no stream is created, which comparing the text with "" could not tell.
    MINITEST_CHECK(format_assertion_result("", "").has_empty_message());
}

MINITEST_CASE(c_string_equality) {
    // A typed variable instead of a bare nullptr, so that the argument says which character type
    // is meant.
    char const* null = nullptr;
    // Two separate buffers with the same characters: equality here cannot come from comparing
    // addresses.
    std::string const a = "abc", b = "abc";
    MINITEST_CHECK(!!equal_impl(a.c_str(), b.c_str()));
    MINITEST_CHECK(!equal_impl(a.c_str(), "abd"));
    MINITEST_CHECK(!!equal_impl(null, null));
    // Null equals null but not the empty string, whichever side it is on.
    MINITEST_CHECK(!equal_impl(null, ""));
    MINITEST_CHECK(!equal_impl("", null));
    wchar_t const* wnull = nullptr;
    MINITEST_CHECK(!!equal_impl(L"w", L"w"));
    MINITEST_CHECK(!!equal_impl(wnull, wnull));
    MINITEST_CHECK(!equal_impl(wnull, L""));
    MINITEST_CHECK(equal_impl(a.c_str(), b.c_str()).has_empty_message());
}

MINITEST_CASE(defined_symbols) {
    // An undefined macro expands to itself, so a text that repeats the name after "= " means
    // undefined. An empty expansion still counts as defined.
    MINITEST_CHECK(!is_defined_impl("X", "= X"));
    MINITEST_CHECK(is_defined_impl("X", "= 1"));
    MINITEST_CHECK(is_defined_impl("X", "="));
    MINITEST_CHECK(is_defined_impl("X", ""));
#define QUILL_TOOLS_TEST_SYMBOL 1
    MINITEST_CHECK(QUILL_IS_DEFINED(QUILL_TOOLS_TEST_SYMBOL));
    MINITEST_CHECK(!QUILL_IS_DEFINED(QUILL_TOOLS_TEST_UNDEFINED));
}

MINITEST_CASE(printed_values) {
    char const* null = nullptr;
    wchar_t const* wnull = nullptr;
    MINITEST_CHECK_EQUAL(printed(true), "true");
    MINITEST_CHECK_EQUAL(printed(false), "false");
    MINITEST_CHECK_EQUAL(printed('a'), "'a'");
    // A line feed has no visible form, so it appears as its code in hexadecimal, whereas 'a' is
    // quoted.
    MINITEST_CHECK_EQUAL(printed(char(10)), "0xa");
    // An unsigned char is treated as a number even where its code is a letter's.
    MINITEST_CHECK_EQUAL(printed(static_cast<unsigned char>(65)), "0x41");
    MINITEST_CHECK_EQUAL(printed(null), "null string");
    MINITEST_CHECK_EQUAL(printed("text"), "text");
    MINITEST_CHECK_EQUAL(printed(wnull), "null w-string");
    // Only the difference from the narrow text is checked, not the exact form.
    MINITEST_CHECK(printed(L"w") != "w");
    MINITEST_CHECK_EQUAL(printed(nullptr), "nullptr");
    enum class colour { red = 3 };
    MINITEST_CHECK_EQUAL(printed(colour::red), "3");
    MINITEST_CHECK_EQUAL(printed(std::string("s")), "s");
    MINITEST_CHECK_EQUAL(printed(unprintable{1}), "");
}

MINITEST_CASE(failure_texts_of_each_kind) {
    // Passed as the description for the kinds whose text is made from the arguments alone.
    lazy_ostream const& none = lazy_ostream::instance();
    int const one = 1, two = 2;
    // One link each, on the static empty chain: these may outlive their
    // statements.
    auto const v1 = lazy_ostream::instance() << one;
    auto const v2 = lazy_ostream::instance() << two;
    auto const descr = lazy_ostream::instance() << "pred";
    assertion_result explained(false);
    explained.message() << "why";
    assertion_result diff(false);
    diff.message() << 10;

    MINITEST_CHECK_EQUAL(prod_report_format(false, descr, ct_predicate), "assertion pred failed");
    MINITEST_CHECK_EQUAL(prod_report_format(explained, descr, ct_predicate),
                         "assertion pred failed. why");
    MINITEST_CHECK_EQUAL(prod_report_format(false, descr, ct_message), "pred");
    // Each operator with its negation. The rows must follow the order of the enumerators from
    // ct_equal on, because the loop adds the row index to ct_equal.
    char const* const op_rows[][2] = {{" == ", " != "}, {" != ", " == "}, {" < ", " >= "},
                                      {" <= ", " > "},  {" > ", " <= "},  {" >= ", " < "}};
    // The formatter does not evaluate the operands: row 2 gives "assertion a < b failed [1 >= 2]"
    // although 1 < 2 holds.
    for (int i = 0; i < 6; ++i) {
        std::string const expected =
            std::string("assertion a") + op_rows[i][0] + "b failed [1" + op_rows[i][1] + "2]";
        MINITEST_CHECK_EQUAL(
            prod_report_format(false, none, check_type(ct_equal + i), {{"a", &v1}, {"b", &v2}}),
            expected);
    }
    // The third argument is the tolerance, and the message of diff supplies the number in
    // "difference{10}". The two closeness kinds differ in the percent sign alone.
    MINITEST_CHECK_EQUAL(
        prod_report_format(diff, none, ct_close_percent, {{"a", &v1}, {"b", &v2}, {"t", &v1}}),
        "difference{10} between a{1} and b{2} exceeds 1%");
    MINITEST_CHECK_EQUAL(
        prod_report_format(diff, none, ct_close_fraction, {{"a", &v1}, {"b", &v2}, {"t", &v1}}),
        "difference{10} between a{1} and b{2} exceeds 1");
    MINITEST_CHECK_EQUAL(prod_report_format(false, none, ct_small, {{"v", &v2}, {"t", &v1}}),
                         "absolute value of v{2} exceeds 1");
    MINITEST_CHECK_EQUAL(prod_report_format(false, none, ct_bitwise_equal, {{"a"}, {"b"}}),
                         "assertion a =.= b failed");
    MINITEST_CHECK_EQUAL(
        prod_report_format(false, descr, ct_predicate_with_args, {{"a", &v1}, {"b", &v2}}),
        "assertion pred( a, b ) failed for ( 1, 2 )");
    MINITEST_CHECK_EQUAL(
        prod_report_format(false, none, ct_equal_collections, {{"b1"}, {"e1"}, {"b2"}, {"e2"}}),
        "assertion { b1, e1 } == { b2, e2 } failed");
    // The message already starts with its own space, so this kind appends it as it is, where
    // ct_predicate puts ". " in between.
    MINITEST_CHECK_EQUAL(
        prod_report_format(format_assertion_result("1 != 2", ""), descr, ct_built_assertion),
        "assertion pred failed [1 != 2]");
    // Null texts are empty texts.
    MINITEST_CHECK_EQUAL(prod_report_format(false, none, ct_bitwise_equal, {{nullptr}, {"b"}}),
                         "assertion  =.= b failed");
}

// Outside a running test nothing is logged and the check does not pass.
MINITEST_CASE(checks_outside_a_test) {
    MINITEST_CHECK(!report_assertion(true, lazy_ostream::instance() << "x", "f.cpp", 1, tl_check,
                                     ct_predicate));
}

MINITEST_CASE(lazy_chains) {
    MINITEST_CHECK(lazy_ostream::instance().empty());
    int const n = 7;
    // A chain lives until the end of the full expression that builds it.
    MINITEST_CHECK(!(lazy_ostream::instance() << "n = " << n).empty());
    std::ostringstream os;
    // The parentheses build the chain first. Without them each part would go straight to os and
    // the chain's own output would go untested.
    os << (lazy_ostream::instance() << "n = " << n);
    MINITEST_CHECK_EQUAL(os.str(), "n = 7");
}

MINITEST_CASE(closeness_and_bits) {
    MINITEST_CHECK_EQUAL(relative_difference(1.0, 1.0), 0.0);
    // Equal zeros give 0, not the NaN of a plain 0/0.
    MINITEST_CHECK_EQUAL(relative_difference(0.0, 0.0), 0.0);
    // The larger quotient counts: 1/1 is 1, while dividing the difference by 2 would give 0.5.
    MINITEST_CHECK_EQUAL(relative_difference(1.0, 2.0), 1.0);
    MINITEST_CHECK(relative_difference(0.0, 1e-300) > 1.0);
    MINITEST_CHECK(!!bitwise_equal(5, 5));
    MINITEST_CHECK(!!bitwise_equal(true, true));
    MINITEST_CHECK_EQUAL(message_of(bitwise_equal(true, false)), "\nMismatch at bit 0");
    // Bit 0 is the lowest one: 5 is 101 and 4 is 100 in binary.
    MINITEST_CHECK_EQUAL(message_of(bitwise_equal(5u, 4u)), "\nMismatch at bit 0");
    // Equal values of different width do not match. The expected text relies on a 16-bit short and
    // a 32-bit int.
    MINITEST_CHECK_EQUAL(message_of(bitwise_equal(short(1), 1)),
                         "\nOperand sizes differ: 16 bits != 32 bits");
}

MINITEST_MAIN()
