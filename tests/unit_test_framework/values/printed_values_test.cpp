// How each kind of value prints in a check, one table: every value is
// followed on the same stream by plain numbers and a character, so that a
// value which leaves the stream changed (in hexadecimal, with badbit set, at
// another precision) shows in the text after it.
#include <quill/test/tools/detail/print_helper.hpp>

#include "minitest.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>
#include <version>
// Clang before 15 cannot compile libstdc++'s ranges.
#if defined(__cpp_lib_ranges) &&                                                                   \
    !(defined(__clang__) && defined(__GLIBCXX__) && __clang_major__ < 15)
#define QUILL_TEST_HAS_RANGES 1
#include <ranges>
#endif

namespace values {

// The value equals '\n' and the underlying type is char, yet the table expects 10: an enumerator
// prints as a number, not by the rule for characters, which would give 0xa.
enum small_code : char { ten = 10 };
enum byte_code : std::uint8_t { one = 1 };
enum class named { red };
std::ostream& operator<<(std::ostream& os, named) {
    return os << "red";
}

struct throws_while_printing {};
// Text is written before the throw, so the row can show that the part already printed stays in
// front of the exception note.
std::ostream& operator<<(std::ostream& os, throws_while_printing) {
    os << "partly";
    throw std::runtime_error("boom");
}

struct changes_the_stream {};
// Width 4 and fill '*' turn ff into **ff. The hexadecimal flag and failbit are left behind on
// purpose: if either leaked, the 255 written next would come out as ff or not at all.
std::ostream& operator<<(std::ostream& os, changes_the_stream) {
    os << std::hex << std::setprecision(2) << std::setfill('*') << std::setw(4) << 255;
    os.setstate(std::ios_base::failbit);
    return os;
}

// String-like: traits_type, data() and size(), and its own operator<<.
struct secret {
    using traits_type = std::char_traits<char>;
    using value_type = char;
    char const* data() const { return "password"; }
    std::size_t size() const { return 8; }
};
// The type also offers data() and size(), so this row proves that a type's own operator<< wins
// over printing its characters.
std::ostream& operator<<(std::ostream& os, secret const&) {
    return os << "<redacted>";
}

// String-like without begin() or an operator<<: its characters.
struct name_view {
    using traits_type = std::char_traits<char>;
    using value_type = char;
    char const* data() const { return "abc"; }
    // One less than the characters data() points at, so the expected "ab" shows that size() sets
    // the length, not the terminator.
    std::size_t size() const { return 2; }
};

struct to_double {
    operator double() const { return 2.5; }
};

} // namespace values

namespace {

using quill::test_tools::tt_detail::print_helper;

struct row {
    char const* what;
    // A plain function pointer, so the lambdas in the table cannot capture; values that need a
    // name therefore live at namespace scope.
    std::string (*print)();
    std::string expected;
};

// Returns what the value alone printed, by writing a known tail after it and cutting that off
// again. Taking a reference keeps arrays as arrays, so their length is not lost. A damaged stream
// or tail gives a diagnostic text instead, which then fails the comparison with the expected one.
template <class T>
std::string printed(T const& value) {
    std::ostringstream os;
    os << print_helper(value) << '|' << 255 << '|' << 0.5 << '|' << 'x';
    if (!os.good())
        return "<the stream is no longer good>";
    std::string text = os.str();
    std::string const tail = "|255|0.5|x";
    // The size test must come first, since the subtraction would wrap for a text shorter than the
    // ten characters of the tail. "1|255|0.5|x" has 11, so one character remains.
    if (text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail))
        return text + " <the numbers after the value came out changed>";
    return text.substr(0, text.size() - tail.size());
}

std::string repeated(std::string const& part, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

// Covers first up to but not including last: counted(0, 3) gives "0, 1, 2", and an empty interval
// gives an empty string.
std::string counted(int first, int last) {
    std::string s;
    for (int i = first; i < last; ++i)
        s += (s.empty() ? "" : ", ") + std::to_string(i);
    return s;
}

// Variadic because an expression such as std::pair<unsigned char, int>(1, 10) contains commas the
// preprocessor would split at. The expression is evaluated when the row is printed, not when the
// table is built.
#define ROW(expected, ...)                                                                         \
    row {                                                                                          \
#__VA_ARGS__, [] { return printed(__VA_ARGS__); }, expected                                \
    }

// There is no terminator, so printing must stop at the array's bound; the next array instead stops
// at its first '\0'.
char code[4] = {'A', 'B', 'C', 'E'};
char holed[4] = {'a', '\0', 'b', 'c'};
int numbers[3] = {1, 2, 3};
// Streaming a null character pointer directly is undefined, so each of these pointer types needs
// its own row.
unsigned char* null_bytes = nullptr;
signed char* null_signed = nullptr;
std::uint8_t const* null_uint8 = nullptr;
char* null_text = nullptr;
std::vector<bool> const bits{true, false};
std::vector<bool> mutable_bits{false, true};
std::atomic<int> atomic_five{5};
int seven = 7;
// A pointer rather than an array, so the length has to come from the terminator.
char16_t const* utf16_pointer = u"p\u00e9";

// Characters that are not printable appear as hexadecimal, without sign extension: 0x80, not
// 0xffffff80. signed char prints as a number, and elements of pairs follow the same rules as
// single values. Wide and Unicode text comes out as UTF-8; a lone surrogate is shown as its code
// when it is a single character, but as U+FFFD inside a string.
std::vector<row> const rows = {
    ROW("1", 1),
    ROW("true", true),
    ROW("nullptr", nullptr),
    ROW("0.10000000000000001", 0.1),
    ROW("'a'", 'a'),
    ROW("0xa", '\n'),
    ROW("0x80", static_cast<char>(0x80)),
    ROW("0x9", static_cast<unsigned char>(9)),
    ROW("-1", static_cast<signed char>(-1)),
    ROW("65", static_cast<std::int8_t>(65)),
    ROW("10", values::ten),
    ROW("1", values::one),
    ROW("red", values::named::red),
    ROW("(0x1, 10)", std::pair<unsigned char, int>(1, 10)),
    ROW("(1, 'c', text)", std::make_tuple(1, 'c', std::string("text"))),
    ROW("()", std::tuple<>()),
    ROW("4", std::optional<int>(4)),
    ROW("nullopt", std::optional<int>()),
    ROW("nullopt", std::nullopt),
    ROW("{null string, x}", std::vector<char const*>{nullptr, "x"}),
    ROW("null string", null_bytes),
    ROW("null string", null_signed),
    ROW("null string", null_uint8),
    ROW("null string", null_text),
    ROW("ABCE", code),
    ROW("a", holed),
    ROW("text", "text"),
    ROW("{1, 2, 3}", numbers),
    ROW("partly<exception while printing: boom>", values::throws_while_printing()),
    ROW("**ff", values::changes_the_stream()),
    ROW("<redacted>", values::secret()),
    ROW("ab", values::name_view()),
    ROW("true", bits[0]),
    ROW("true", mutable_bits[1]),
    ROW("{true, false}", bits),
    ROW("5", atomic_five),
    ROW("7", std::ref(seven)),
    ROW("2.5", values::to_double()),
    ROW("'\xc3\xa9'", L'\u00e9'),
    ROW("'x'", u'x'),
    ROW("'\xf0\x9f\x98\x80'", U'\U0001F600'),
    ROW("0xd800", static_cast<char16_t>(0xd800)),
    ROW("0xa", U'\n'),
    ROW("h\xc3\xa9llo", std::u16string(u"h\u00e9llo")),
    ROW("\xf0\x9f\x98\x80!", std::u32string(U"\U0001F600!")),
    ROW("wide", std::wstring(L"wide")),
    ROW("view", std::u16string_view(u"view")),
    ROW("ab", u"ab"),
    ROW("p\xc3\xa9", utf16_pointer),
    ROW("\xef\xbf\xbd", std::u16string(1, static_cast<char16_t>(0xdc00))),
#if defined(__cpp_char8_t)
    ROW("\xc3\xbc", u8"\u00fc"),
    ROW("u8", std::u8string(u8"u8")),
    ROW("'a'", u8'a'),
#endif
    {"600 numbers",
     [] {
         std::vector<int> v(600);
         // Each element equals its index, so the output tells which ones were kept: 0 to 255 and
         // 344 to 599, leaving out 600 - 512 = 88. Exactly 512 elements are still shown in full,
         // and an endless range can only show its first 256.
         for (int i = 0; i < 600; ++i)
             v[static_cast<std::size_t>(i)] = i;
         return printed(v);
     },
     "{" + counted(0, 256) + ", <88 elements left out>, " + counted(344, 600) + "}"},
    {"512 numbers, all shown",
     [] { return printed(std::vector<int>(512, 0)); },
     "{0" + repeated(", 0", 511) + "}"},
#if defined(QUILL_TEST_HAS_RANGES)
    {"an endless range",
     [] { return printed(std::views::iota(0)); },
     "{" + counted(0, 256) + ", <more elements left out>}"},
#endif
};

} // namespace

MINITEST_CASE(each_value_prints_and_leaves_the_stream_as_it_was) {
    for (row const& r : rows) {
        std::string const& expected = r.expected;
        std::string const got = r.print();
        // All rows share this line number, so the message carries the row's own text to identify
        // it.
        if (got != expected)
            minitest::fail(__FILE__, __LINE__,
                           std::string(r.what) + " printed [" + got + "], not [" + expected + "]");
    }
}

// A stream that a value found in hexadecimal stays so; one it found good
// with boolalpha keeps that too.
MINITEST_CASE(the_stream_keeps_its_own_format) {
    std::ostringstream os;
    os << std::hex << std::boolalpha;
    // The plain 255 and true come after both helpers, so ff and true show that the caller's flags
    // survived them.
    os << print_helper('\n') << ' ' << print_helper(false) << ' ' << 255 << ' ' << true;
    MINITEST_CHECK_EQUAL(os.str(), "0xa false ff true");
}

MINITEST_MAIN()
