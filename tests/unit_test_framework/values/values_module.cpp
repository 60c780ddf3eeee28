// Checks on values that used to print wrongly, compare with the wrong
// operator, stop the log or end the case: each failure shows its values, and
// every later line of the log is still there and in decimal.
#define QUILL_TEST_MODULE values
#include <quill/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace values {

// == works; != says "equal" for everything.
struct broken_ne {
    int v;
    bool operator==(broken_ne o) const { return v == o.v; }
    // Ignores its operand, so b1 and b2 come out as different by == and as not different by !=.
    // The result of a not-equal check on them therefore tells which of the two operators it
    // evaluated.
    bool operator!=(broken_ne) const { return false; }
};
std::ostream& operator<<(std::ostream& os, broken_ne b) {
    return os << "b" << b.v;
}

// Only != and <.
struct only_ne {
    int v;
    // With no == on this type, a check that negated == instead of calling != would not compile.
    bool operator!=(only_ne o) const { return v != o.v; }
};
std::ostream& operator<<(std::ostream& os, only_ne b) {
    return os << "n" << b.v;
}

// Being unscoped with a fixed underlying type, it can be promoted to char as well as to int, so
// plain stream insertion may pick the character overload and write a line break instead of 10.
enum small_code : char { newline_code = 10 };

struct throws_while_printing {
    // Constant false, so an equality check has to report its operands and thereby runs the
    // operator<< that throws.
    bool operator==(throws_while_printing) const { return false; }
};
std::ostream& operator<<(std::ostream&, throws_while_printing) {
    throw std::runtime_error("cannot print this");
}

// Has the member types, data() and size() of a string class, yet brings its own operator<<. A
// printer that went by the string-like members would put the text of data() in the log instead of
// the redacted form.
struct secret {
    using traits_type = std::char_traits<char>;
    using value_type = char;
    char const* data() const { return "password"; }
    std::size_t size() const { return 8; }
    bool operator==(secret) const { return false; }
};
std::ostream& operator<<(std::ostream& os, secret const&) {
    return os << "<redacted>";
}

// An operator<< that is a template over the stream.
struct tagged {};
// OS is deduced as the exact type on the left, so this matches a stream wrapper as well as
// std::ostream, and hands that same type on to the next << in the chain.
template <class OS>
OS& operator<<(OS& os, tagged const&) {
    os << "tagged";
    return os;
}

} // namespace values

QUILL_AUTO_TEST_SUITE(operators)

QUILL_AUTO_TEST_CASE(each_check_uses_its_operator) {
    values::broken_ne const one{1}, two{2};
    QUILL_CHECK_NE(one, two);
    QUILL_TEST(one != two);
    values::only_ne const a{1}, b{1};
    QUILL_CHECK_NE(a, b);
    QUILL_TEST(a != b);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(stream_state)

QUILL_AUTO_TEST_CASE(null_character_pointers) {
    // Inserting a null character pointer into a std::ostream is undefined; a library that sets
    // badbit for it drops everything written afterwards.
    unsigned char const* bytes = nullptr;
    signed char const* signed_bytes = nullptr;
    // Read forwards and backwards this gives null against "x", then "x" against null, so both
    // positions differ and each has a null on one side.
    std::vector<char const*> const texts{nullptr, "x"};
    QUILL_CHECK_EQUAL(bytes, reinterpret_cast<unsigned char const*>("a"));
    QUILL_CHECK_EQUAL(signed_bytes, reinterpret_cast<signed char const*>("a"));
    QUILL_CHECK_EQUAL_COLLECTIONS(texts.begin(), texts.end(), texts.rbegin(), texts.rend());
    QUILL_CHECK_EQUAL(1, 2); // still in the log
}

QUILL_AUTO_TEST_CASE(characters_leave_the_stream_in_decimal) {
    unsigned char const nine = 9;
    QUILL_CHECK_EQUAL(nine, 10);
    QUILL_TEST(nine == 10);
    // Twelve ones against eleven elements: position 10 differs, 1 against 2, and position 11
    // exists on the left only. A stream left in hex would write that position 10 as a.
    std::vector<unsigned char> const left(12, 1);
    std::vector<unsigned char> right(11, 1);
    right[10] = 2;
    QUILL_CHECK_EQUAL_COLLECTIONS(left.begin(), left.end(), right.begin(), right.end());
    // Where char is signed this value is -128, and widening it straight to a 32-bit int for hex
    // output would give ffffff80 rather than 80.
    QUILL_CHECK_EQUAL(static_cast<char>(0x80), 'a');
    // The first members match and the second differ, 10 against 11. A number follows a
    // character-typed value inside one printed operand, so a base changed for the first would show
    // in the second.
    QUILL_CHECK_EQUAL(std::make_pair(nine, 10), std::make_pair(nine, 11));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(texts_and_numbers)

QUILL_AUTO_TEST_CASE(character_arrays_end_at_their_extent) {
    // Holds no terminating null, so anything that reads it as a C string must stop after four
    // characters. The literals it meets have five elements, the null included.
    char const code[4] = {'A', 'B', 'C', 'E'};
    QUILL_CHECK_EQUAL(code, "ABCE");
    QUILL_CHECK_EQUAL(code, "ABCD");
    QUILL_TEST(code == "ABCD");
    int const numbers[3] = {1, 2, 3};
    // The predicate takes a reference to an array of exactly three ints, so the argument must
    // arrive without decaying to a pointer.
    QUILL_CHECK_PREDICATE([](int const(&)[3]) { return false; }, (numbers));
}

QUILL_AUTO_TEST_CASE(small_integers_are_numbers) {
    // std::int8_t is normally signed char, which a stream writes as a character; 65 on the other
    // side is the code of A in ASCII.
    std::int8_t const minus_one = -1;
    QUILL_CHECK_EQUAL(minus_one, 65);
    QUILL_CHECK_EQUAL(values::newline_code, 11);
}

QUILL_AUTO_TEST_CASE(wider_characters_as_utf8) {
    // Four UTF-16 units against five. In UTF-8 the left side takes six bytes, since its last two
    // letters need two each.
    QUILL_CHECK_EQUAL(std::u16string(u"gr\u00fc\u00df"), u"gruss");
    QUILL_CHECK_EQUAL(U'\u00e9', U'e');
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(user_printing)

QUILL_AUTO_TEST_CASE(an_exception_while_printing_is_counted_and_the_case_goes_on) {
    QUILL_CHECK_EQUAL(values::throws_while_printing(), values::throws_while_printing());
    QUILL_CHECK_MESSAGE(false, "a message that " << values::throws_while_printing());
    QUILL_CHECK_EQUAL(1, 2); // reached
}

QUILL_AUTO_TEST_CASE(a_string_like_class_prints_itself) {
    QUILL_CHECK_EQUAL(values::secret(), values::secret());
}

QUILL_AUTO_TEST_CASE(a_stream_template_first_in_a_message) {
    QUILL_CHECK_MESSAGE(1 == 2, values::tagged() << " first");
}

struct explicit_bool {
    // Being explicit, it applies in conditions but not in implicit conversions, so the value can
    // be tested yet not streamed as a bool.
    explicit operator bool() const { return false; }
};

QUILL_AUTO_TEST_CASE(values_that_only_convert_to_bool) {
    std::function<void()> const nothing;
    QUILL_TEST(nothing);
    QUILL_TEST(explicit_bool());
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(messages)

QUILL_AUTO_TEST_CASE(comparisons_with_a_message) {
    int const row = 3;
    QUILL_CHECK_EQUAL_MESSAGE(1, 1, "row " << row);
    QUILL_CHECK_EQUAL_MESSAGE(1, 2, "row " << row);
    QUILL_WARN_NE_MESSAGE(1, 1, "as a warning");
    QUILL_CHECK_LT_MESSAGE(2, 1, "less");
    QUILL_CHECK_LE_MESSAGE(2, 1, "at most");
    QUILL_CHECK_GT_MESSAGE(1, 2, "more");
    QUILL_CHECK_GE_MESSAGE(1, 2, "at least");
    QUILL_REQUIRE_EQUAL_MESSAGE(std::string("a"), "b", "ends the case");
    QUILL_ERROR("never reached");
}

QUILL_AUTO_TEST_CASE(closeness) {
    double const inf = std::numeric_limits<double>::infinity();
    // Infinity minus infinity is NaN, which compares false with any tolerance, so equal infinities
    // cannot be judged by their difference.
    QUILL_CHECK_CLOSE(inf, inf, 1);
    QUILL_CHECK_CLOSE(1.0, 1.2, 0.1);
    QUILL_CHECK_CLOSE_FRACTION(1.0, 1.2, 0.001);
    QUILL_CHECK_SMALL(0.5, 0.1);
}

QUILL_AUTO_TEST_CASE(a_caught_exception_leaves_no_context_behind) {
    // The throw unwinds through the context's scope, and the handler lets the case continue to a
    // check outside it.
    try {
        QUILL_TEST_CONTEXT("inner") {
            throw std::runtime_error("caught");
        }
    } catch (std::runtime_error const&) {
    }
    QUILL_CHECK_EQUAL(1, 2); // without "inner"
}

QUILL_AUTO_TEST_CASE(an_escaping_exception_shows_the_open_context) {
    QUILL_TEST_CONTEXT("row " << 7) {
        QUILL_TEST_CONTEXT("column " << 2) {
            QUILL_CHECK(true);
            throw std::runtime_error("escaped");
        }
    }
}

int refuse() {
    throw std::runtime_error("refused");
}
bool is_odd(int v) {
    return v % 2 != 0;
}

// The text of the check last begun once f has thrown out of its arguments.
template <class F>
std::string named_by(F f) {
    // Absorbs the type refuse() throws; any other exception would leave the calling case.
    try {
        f();
    } catch (std::runtime_error const&) {
    }
    // last_check is shared by all checks, so its text is returned as a string of its own before
    // another check replaces it.
    return quill::test_tools::tt_detail::last_check.text;
}

QUILL_AUTO_TEST_CASE(each_check_is_named_as_written) {
    // The whole table is filled before the loop starts, because the comparisons in the loop are
    // checks too and would themselves become the last one begun.
    std::string const named[][2] = {
        {named_by([] { QUILL_CHECK_EQUAL(refuse(), 3); }), "QUILL_CHECK_EQUAL(refuse(), 3)"},
        {named_by([] { QUILL_TEST(refuse() != 3); }), "QUILL_TEST(refuse() != 3)"},
        {named_by([] { QUILL_REQUIRE_MESSAGE(refuse() > 0, "got " << 1); }),
         "QUILL_REQUIRE_MESSAGE(refuse() > 0, \"got \" << 1)"},
        {named_by([] { QUILL_WARN_CLOSE(refuse(), 3, 0.1); }),
         "QUILL_WARN_CLOSE(refuse(), 3, 0.1)"},
        {named_by([] { QUILL_CHECK_PREDICATE(is_odd, (refuse())); }),
         "QUILL_CHECK_PREDICATE(is_odd, (refuse()))"},
        {named_by([] { QUILL_CHECK_THROW(refuse(), std::logic_error); }),
         "QUILL_CHECK_THROW(refuse(), std::logic_error)"},
    };
    for (auto const& n : named)
        QUILL_CHECK_EQUAL(n[0], n[1]);
}

// The report of an exception out of a check's argument names the check...
QUILL_AUTO_TEST_CASE(an_exception_in_a_check_names_the_check) {
    QUILL_CHECK_EQUAL(refuse(), 3);
}

// ... unless a checkpoint was set after it.
QUILL_AUTO_TEST_CASE(a_checkpoint_after_the_check_is_named_instead) {
    // The check has to come before the checkpoint; in the reverse order the check would be the
    // later of the two.
    QUILL_CHECK(true);
    QUILL_TEST_CHECKPOINT("after the check");
    throw std::runtime_error("escaped");
}

QUILL_AUTO_TEST_SUITE_END()
