// Parameterised test cases: one declaration, one test case per row of data
// (QUILL_PARAM_TEST_CASE) or per type (QUILL_TYPED_TEST_CASE). Each instance
// is a test case of its own: roman/3, bounded_stack/std_string. The suite of
// known bugs fails in one instance and is disabled unless asked for
// (--run_test=known_bugs).
#define QUILL_TEST_MODULE numerals_tests
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

#include "numerals.hpp"

#include <stdexcept>
#include <string>

namespace ut = quill::unit_test;
namespace data = quill::unit_test::data;
using numerals::bounded_stack;
using numerals::from_roman;
using numerals::roman;

// Named like the function under test, which the body still calls.
QUILL_PARAM_TEST_CASE(roman, (unsigned n, std::string const& expected),
                      data::zip(data::values(1u, 4u, 9u, 14u, 40u, 1994u),
                                data::values("I", "IV", "IX", "XIV", "XL", "MCMXCIV"))) {
    QUILL_TEST(roman(n) == expected);
}

// Every pair of thousands and a rest: 4 x 4 instances.
QUILL_PARAM_TEST_CASE(round_trip, (unsigned thousands, unsigned rest),
                      data::cartesian(data::range(0u, 4000u, 1000u), data::range(0u, 1000u, 333u)),
                      *ut::label("slow")) {
    QUILL_TEST(from_roman(roman(thousands + rest)) == thousands + rest);
}

QUILL_TYPED_TEST_CASE(starts_empty, T, (int, double, std::string)) {
    bounded_stack<T> s(1);
    QUILL_TEST(s.size() == 0u);
}

// A fixture template, made for each type; its members are this->...
template <class T>
struct one_pushed {
    one_pushed() { s.push(T{}); }
    bounded_stack<T> s{1};
};

QUILL_TYPED_FIXTURE_TEST_CASE(full_stack_refuses, one_pushed, T, (int, std::string)) {
    QUILL_CHECK_THROW(this->s.push(T{}), std::length_error);
    QUILL_TEST(this->s.size() == 1u);
}

QUILL_AUTO_TEST_SUITE(known_bugs, *ut::disabled())
// The reader refuses letters that are no digits, but not digits in an order
// no numeral has.
QUILL_PARAM_TEST_CASE(refuses_non_numerals, (std::string const& text),
                      data::values("ABC", "IC", "VX")) {
    QUILL_CHECK_THROW(from_roman(text), std::invalid_argument);
}
QUILL_AUTO_TEST_SUITE_END()
