// The pieces of parameterised test cases: the data sources, the names given
// to instances and read from parameter lists, and the printing of composite
// values.
#include <quill/test/framework.hpp>
#include <quill/test/tree/data.hpp>
#include <quill/test/tree/parameterized.hpp>

#include "minitest.hpp"
#include "printed.hpp"

#include <list>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace data = quill::unit_test::data;
namespace ut_detail = quill::unit_test::ut_detail;
using quill::test_tools::tt_detail::is_log_printable;
using setup_error = quill::unit_test::framework::setup_error;

// Has no operator<< and no opt-out, so it stands for a type the log cannot print, alone or as an
// element of a composite.
struct unprintable {
    int value;
};
struct silent {
    int value;
};
// The opt-out replaces the need for an operator<<: a silent value prints as empty text, yet
// is_log_printable still answers false for it.
QUILL_TEST_DONT_PRINT_LOG_VALUE(silent)

enum class small : unsigned char { a = 65 };
enum plain { zero, one };

namespace {

// The rows of a dataset of one column, as text. (The separator is appended
// on its own: g++ 12 at -O3 takes "" + std::string for an overlapping copy,
// a false -Wrestrict.)
template <class D>
std::string column(D const& d) {
    // Rows are tuples even for a single column, hence std::get<0>. A dataset with more columns
    // would compile too, but only its first column would be compared.
    std::string text;
    for (auto const& row : d.rows()) {
        if (!text.empty())
            text += ' ';
        text += printed(std::get<0>(row));
    }
    return text;
}

// An empty first name leaves no trace in the result, so an empty list and a list holding one empty
// name both give "".
template <class T>
std::string joined(std::vector<T> const& names) {
    std::string text;
    for (auto const& n : names) {
        if (!text.empty())
            text += '|';
        text += n;
    }
    return text;
}

} // namespace

MINITEST_CASE(composites_print_their_elements) {
    MINITEST_CHECK_EQUAL(printed(std::vector<int>{1, 2, 3}), "{1, 2, 3}");
    MINITEST_CHECK_EQUAL(printed(std::vector<int>{}), "{}");
    MINITEST_CHECK_EQUAL(printed(std::list<char>{'a', 'b'}), "{'a', 'b'}");
    MINITEST_CHECK_EQUAL(printed(std::vector<std::vector<int>>{{1}, {2, 3}}), "{{1}, {2, 3}}");
    // Map elements are pairs, so they print in parentheses and in key order. Strings stay bare,
    // while characters are quoted.
    MINITEST_CHECK_EQUAL(printed(std::map<int, std::string>{{1, "a"}, {2, "b"}}),
                         "{(1, a), (2, b)}");
    MINITEST_CHECK_EQUAL(printed(std::pair<int, bool>(1, true)), "(1, true)");
    MINITEST_CHECK_EQUAL(printed(std::tuple<>()), "()");
    MINITEST_CHECK_EQUAL(printed(std::make_tuple(1, std::string("x"), 'c')), "(1, x, 'c')");
    MINITEST_CHECK_EQUAL(printed(std::optional<int>(4)), "4");
    MINITEST_CHECK_EQUAL(printed(std::optional<int>()), "nullopt");
    MINITEST_CHECK_EQUAL(printed(std::nullopt), "nullopt");
    // The underlying type is unsigned char, but the value must come out as the number 65 and not
    // as the character A.
    MINITEST_CHECK_EQUAL(printed(small::a), "65");
    MINITEST_CHECK_EQUAL(printed(one), "1");
    // A type with its own operator<< is not taken apart.
    MINITEST_CHECK_EQUAL(printed(std::string("abc")), "abc");
    // Each element prints as nothing while the braces and separators remain, so two elements leave
    // "{, }".
    MINITEST_CHECK_EQUAL(printed(std::vector<silent>{{1}, {2}}), "{, }");
}

MINITEST_CASE(printable_types_are_told_apart) {
    MINITEST_CHECK(is_log_printable<int>());
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // argument.
    MINITEST_CHECK((is_log_printable<std::vector<std::pair<int, std::string>>>()));
    MINITEST_CHECK(is_log_printable<std::optional<small>>());
    MINITEST_CHECK(!is_log_printable<unprintable>());
    // A composite is printable only if its elements are, so one unprintable type inside is enough
    // to turn the answer to false.
    MINITEST_CHECK(!is_log_printable<std::vector<unprintable>>());
    MINITEST_CHECK((!is_log_printable<std::tuple<int, unprintable>>()));
    MINITEST_CHECK(!is_log_printable<silent>());
}

MINITEST_CASE(ranges_step_up_down_and_stop_before_the_end) {
    MINITEST_CHECK_EQUAL(column(data::range(4)), "0 1 2 3");
    // The end is excluded even when a step lands on it exactly: after 7 comes 10, which is left
    // out.
    MINITEST_CHECK_EQUAL(column(data::range(1, 10, 3)), "1 4 7");
    MINITEST_CHECK_EQUAL(column(data::range(5, 0, -2)), "5 3 1");
    // Quarters are exact in binary, so neither the count of four nor the printed text depends on
    // rounding.
    MINITEST_CHECK_EQUAL(column(data::range(0.0, 1.0, 0.25)), "0 0.25 0.5 0.75");
    // The step keeps its sign although the bounds are unsigned: 10, 7, and then 4 is the excluded
    // end.
    MINITEST_CHECK_EQUAL(column(data::range(10u, 4u, -3)), "10 7");
    MINITEST_CHECK_EQUAL(data::range(3, 3).size(), 0u);
    // A step that leads away from the end gives an empty dataset; only a step of 0 is an error.
    MINITEST_CHECK_EQUAL(data::range(0, 5, -1).size(), 0u);
    // No overflow at the end of the type.
    MINITEST_CHECK_EQUAL(column(data::range<signed char>(120, 127, 5)), "120 125");
    MINITEST_CHECK_THROWS(data::range(0, 5, 0), setup_error, [](setup_error const& e) {
        MINITEST_CHECK_EQUAL(std::string(e.what()), "data::range with a step of 0");
    });
}

MINITEST_CASE(sources_combine_element_wise_and_in_all_pairs) {
    auto const zipped = data::zip(data::values(1, 2), std::vector<std::string>{"a", "b"});
    using int_text = std::vector<std::tuple<int, std::string>>;
    MINITEST_CHECK((zipped.rows() == int_text{{1, "a"}, {2, "b"}}));
    // The last source varies fastest. The one-element range adds a constant 0 column, so there are
    // 2 * 2 * 1 = 4 rows.
    auto const all = data::cartesian(data::make({1, 2}), data::values('x', 'y'), data::range(1));
    using int_char_int = std::vector<std::tuple<int, char, int>>;
    MINITEST_CHECK(
        (all.rows() == int_char_int{{1, 'x', 0}, {1, 'y', 0}, {2, 'x', 0}, {2, 'y', 0}}));
    MINITEST_CHECK_EQUAL(data::cartesian(data::range(3), data::range(0)).size(), 0u);
    // The mixed arguments share one column type that keeps the fraction, so 2.5 is not cut to 2.
    MINITEST_CHECK_EQUAL(column(data::values(1, 2.5)), "1 2.5");
    MINITEST_CHECK_THROWS(
        data::zip(data::range(3), data::range(4)), setup_error, [](setup_error const& e) {
            MINITEST_CHECK_EQUAL(std::string(e.what()),
                                 "data::zip of datasets of different sizes: 3 and 4");
        });
}

MINITEST_CASE(parameter_names_are_read_from_the_list) {
    MINITEST_CHECK_EQUAL(joined(ut_detail::parameter_names("(int a, std::string const& b)")),
                         "a|b");
    // Only the comma between the two parameters separates them; those inside the angle brackets
    // and the call do not, and a default value is no part of the name.
    MINITEST_CHECK_EQUAL(
        joined(ut_detail::parameter_names("(std::map<int, int> m, int n = f(1, 2))")), "m|n");
    // A quoted comma does not separate either. The unnamed second parameter is called by its
    // position, counted from 1.
    MINITEST_CHECK_EQUAL(joined(ut_detail::parameter_names("(char c = ',', int)")), "c|#2");
    MINITEST_CHECK_EQUAL(joined(ut_detail::parameter_names("()")), "");
}

MINITEST_CASE(type_names_become_filter_safe_case_names) {
    // The count given is the number of types the list must show. The comma inside the pair does
    // not split, so five entries are found; within a name, "::" and ", " each shrink to one
    // underscore and "*" becomes "ptr".
    MINITEST_CHECK_EQUAL(
        joined(ut_detail::type_case_names(
            "(int, std::string, unsigned long, char const*, std::pair<int, long>)", 5)),
        "int|std_string|unsigned_long|char_const_ptr|std_pair<int_long>");
    MINITEST_CHECK_EQUAL(joined(ut_detail::type_case_names("(int&, a::b::c)", 2)), "int_ref|a_b_c");
    // A list whose text does not show its entries: the positions.
    MINITEST_CHECK_EQUAL(joined(ut_detail::type_case_names("SOME_LIST", 2)), "0|1");
}

MINITEST_MAIN()
