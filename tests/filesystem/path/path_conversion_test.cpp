// Narrow and wide text of paths: the conversion buffers, the UTF-8 facet's
// octet rules, the path locale and the default facet's use of the platform.
#define QUILL_TEST_MODULE filesystem_path_conversion
#include <quill/test/unit_test.hpp>

#include "fake_platform.hpp"
#include "test_support.hpp"

#include <quill/filesystem/codecvt_error_category.hpp>
#include <quill/filesystem/detail/utf8_codecvt_facet.hpp>
#include <quill/filesystem/detail/windows_file_codecvt.hpp>
#include <quill/filesystem/directory.hpp>
#include <quill/filesystem/path.hpp>
#include <quill/filesystem/path_traits.hpp>
#include <quill/system/system_error.hpp>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace fs = quill::filesystem;
using fs::path;
using result = std::codecvt_base::result;

namespace {

// Facets have protected destructors; these can live on the stack.
struct utf8_facet : fs::detail::utf8_codecvt_facet {
    // The count of 1 tells the locale machinery that it does not own the facet, so no locale
    // deletes an object whose lifetime is that of the enclosing scope.
    utf8_facet() : fs::detail::utf8_codecvt_facet(1) {}
    ~utf8_facet() override = default;
};

struct file_facet : windows_file_codecvt {
    file_facet() : windows_file_codecvt(1) {}
    ~file_facet() override = default;
};

// Converts one to one and records the room it was offered.
struct recording_facet : std::codecvt<wchar_t, char, std::mbstate_t> {
    // Built with a count of 1 for the same reason as the facets above; the tests pass it by
    // reference and read its record afterwards.
    recording_facet() : std::codecvt<wchar_t, char, std::mbstate_t>(1) {}
    ~recording_facet() override = default;

    // Mutable because do_in and do_out are const overrides. Both directions push into this one
    // vector, one entry per call, so a test that mixes them has to read the entries in call order.
    mutable std::vector<std::size_t> rooms;

    // The loop does not test to_end. It relies on the caller offering at least one wide unit per
    // input char, which holds for both the stack and the heap buffer of convert.
    result do_in(std::mbstate_t&, char const* from, char const* from_end, char const*& from_next,
                 wchar_t* to, wchar_t* to_end, wchar_t*& to_next) const override {
        // Taken before the loop, since to moves forward as text is written and the difference
        // would then be only the room left.
        rooms.push_back(static_cast<std::size_t>(to_end - to));
        while (from != from_end)
            *to++ = static_cast<wchar_t>(static_cast<unsigned char>(*from++));
        from_next = from;
        to_next = to;
        return ok;
    }
    // Narrowing drops the upper bits of each unit, so the result equals the input only for units
    // that fit a char; the tests feed it ASCII. As in do_in, to_end is recorded but not enforced.
    result do_out(std::mbstate_t&, wchar_t const* from, wchar_t const* from_end,
                  wchar_t const*& from_next, char* to, char* to_end,
                  char*& to_next) const override {
        rooms.push_back(static_cast<std::size_t>(to_end - to));
        while (from != from_end)
            *to++ = static_cast<char>(*from++);
        from_next = from;
        to_next = to;
        return ok;
    }
};

// The iterator constructor keeps the exact count of octets, zeros included. Writing input as
// numbers also avoids narrowing errors for values above 0x7F where char is signed.
std::string bytes(std::vector<unsigned char> const& octets) {
    return std::string(octets.begin(), octets.end());
}

// Takes numbers instead of a wide literal so that single surrogates such as 0xD83D can be written,
// which a universal character name in a literal could not express.
std::wstring units(std::vector<unsigned> const& values) {
    std::wstring out;
    for (unsigned v : values)
        out += static_cast<wchar_t>(v);
    return out;
}

// Makes the UTF-8 facet the path locale's for the scope.
class utf8_paths {
public:
    // std::locale() copies the global locale and the new facet replaces its codecvt facet. The
    // facet is handed to that locale, which is why nothing here deletes it. imbue returns the
    // locale that was in force, and that is what the destructor needs.
    utf8_paths()
        : previous_(path::imbue(std::locale(std::locale(), new fs::detail::utf8_codecvt_facet))) {}
    // The path locale is shared by all paths, so leaving the UTF-8 facet in place would change how
    // later cases convert narrow text. The locale returned by this second imbue is dropped.
    ~utf8_paths() { path::imbue(previous_); }

private:
    // A locale held by value keeps its facets alive for as long as this object lives, so restoring
    // it is possible even if nothing else refers to it.
    std::locale previous_;
};

} // namespace

// These cases call path_traits::convert with a facet of their own, so the path locale has no
// influence on them.
QUILL_AUTO_TEST_SUITE(conversion_buffers)

QUILL_AUTO_TEST_CASE(convert_leaves_the_target_alone_for_empty_input) {
    // Two spellings of empty input are tried: a null end, which means text up to its terminator,
    // and a range whose two ends are equal.
    recording_facet facet;
    std::wstring wide = L"keep";
    fs::path_traits::convert("", nullptr, wide, facet);
    char const text[] = "abc";
    // The pointer leads to real text here, but the range is empty. Treating it like a null end
    // would append "abc" to the target.
    fs::path_traits::convert(text, text, wide, facet);
    std::string narrow = "keep";
    fs::path_traits::convert(L"", nullptr, narrow, facet);
    QUILL_CHECK_EQUAL(wide, std::wstring(L"keep"));
    QUILL_CHECK_EQUAL(narrow, std::string("keep"));
    // An empty record proves that convert returned before calling the facet, and not merely that
    // the facet produced nothing.
    QUILL_CHECK(facet.rooms.empty());
}

// The target keeps what it holds and the converted text goes behind it: "a" and "b" give "ab". A
// caller that wants only the new text must start with an empty string.
QUILL_AUTO_TEST_CASE(convert_appends) {
    recording_facet facet;
    std::wstring wide = L"a";
    fs::path_traits::convert("b", nullptr, wide, facet);
    QUILL_CHECK_EQUAL(wide, std::wstring(L"ab"));
    std::string narrow = "a";
    fs::path_traits::convert(L"bc", nullptr, narrow, facet);
    QUILL_CHECK_EQUAL(narrow, std::string("abc"));
}

// Short texts go through the 256-unit stack buffer; longer ones through a heap
// buffer of exactly the worst-case size, which is what the facet is offered.
QUILL_AUTO_TEST_CASE(convert_uses_the_stack_buffer_for_short_text) {
    struct row {
        std::size_t length;
        std::size_t room;
    };
    // Narrow input is given three wide units per char. 85 * 3 = 255 still fits 256, so the stack
    // buffer is offered whole; 86 * 3 = 258 does not, and the heap buffer has 258 units. 300 chars
    // give 900.
    row const narrow_rows[] = {{1, 256}, {85, 256}, {86, 258}, {300, 900}};
    for (row const& r : narrow_rows) {
        // A new facet for each row, so that entry 0 of its record belongs to this row's
        // conversion.
        recording_facet facet;
        std::string const input(r.length, 'x');
        std::wstring out;
        fs::path_traits::convert(input.data(), input.data() + input.size(), out, facet);
        std::string const name = std::to_string(r.length) + " narrow chars";
        // at(0) throws if the facet was not called, where operator[] would read outside an empty
        // vector.
        FS_EXPECT(name, "room offered", facet.rooms.at(0), r.room);
        FS_EXPECT(name, "result", out, std::wstring(r.length, L'x'));
    }
    // Wide input is given four chars per unit and four more. 63 * 4 + 4 = 256 just fits the stack
    // buffer, while 64 * 4 + 4 = 260 needs the heap. The limit therefore lies at a shorter length
    // than for narrow text.
    row const wide_rows[] = {{1, 256}, {63, 256}, {64, 260}, {300, 1204}};
    for (row const& r : wide_rows) {
        recording_facet facet;
        std::wstring const input(r.length, L'y');
        std::string out;
        fs::path_traits::convert(input.data(), input.data() + input.size(), out, facet);
        std::string const name = std::to_string(r.length) + " wide chars";
        FS_EXPECT(name, "room offered", facet.rooms.at(0), r.room);
        FS_EXPECT(name, "result", out, std::string(r.length, 'y'));
    }
}

// Both failures must leave the target as it was, so convert may append only after the facet has
// reported success. The first input ends too early and gives partial, the second holds a wrong
// octet and gives error.
QUILL_AUTO_TEST_CASE(convert_throws_in_the_codecvt_category) {
    utf8_facet facet;
    std::wstring wide = L"unchanged";
    // 0xC3 announces a two-octet sequence whose second octet is absent.
    std::string const lone_lead = bytes({0xC3});
    QUILL_CHECK_EXCEPTION(
        fs::path_traits::convert(lone_lead.data(), lone_lead.data() + lone_lead.size(), wide,
                                 facet),
        quill::system::system_error, [](quill::system::system_error const& e) {
            // The text is the context given by convert, then the category's message for the value.
            // The separate checks show which part differs; the returned expression repeats them
            // because the predicate has to answer with a single bool.
            QUILL_CHECK_EQUAL(std::string(e.what()),
                              "quill::filesystem::path codecvt to wstring: partial");
            QUILL_CHECK_EQUAL(e.code().value(), 1);
            QUILL_CHECK(e.code().category() == fs::codecvt_error_category());
            return std::string(e.what()) == "quill::filesystem::path codecvt to wstring: partial" &&
                   e.code().value() == 1 && e.code().category() == fs::codecvt_error_category();
        });
    QUILL_CHECK_EQUAL(wide, std::wstring(L"unchanged"));
    // A long input fails the same way through the heap buffer.
    std::string const long_bad = std::string(200, 'a') + bytes({0x80});
    // 201 chars ask for 603 units, more than the 256 on the stack. The 200 valid letters come
    // before the bad octet, so this also shows that text decoded ahead of an error does not reach
    // the target.
    QUILL_CHECK_EXCEPTION(
        fs::path_traits::convert(long_bad.data(), long_bad.data() + long_bad.size(), wide, facet),
        quill::system::system_error, [](quill::system::system_error const& e) {
            QUILL_CHECK_EQUAL(std::string(e.what()),
                              "quill::filesystem::path codecvt to wstring: error");
            return std::string(e.what()) == "quill::filesystem::path codecvt to wstring: error";
        });
    QUILL_CHECK_EQUAL(wide, std::wstring(L"unchanged"));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(utf8_conversion)

QUILL_AUTO_TEST_CASE(utf8_decoding) {
    // One call of in() per row: room is the size of the output in wide units, and output holds the
    // units that count as written.
    struct row {
        char const* name;
        std::vector<unsigned char> input;
        std::size_t room;
        result expected;
        std::size_t consumed; // from_next - from
        std::vector<unsigned> output;
    };
    // On partial, from_next stays at the lead of the unfinished sequence: 'a' E2 82 consumes 1. On
    // error it stops at the offending octet: 'a' 'b' E2 82 'c' consumes 4, pointing at 'c'. Long
    // sequences are decoded and then cut to 16 bits: F0 9F 98 80 is 0x1F600 and yields 0xF600, and
    // the six-octet row is 0x7FFFFFFF and yields 0xFFFF.
    row const rows[] = {
        {"ascii", {'a', 'b'}, 8, result::ok, 2, {'a', 'b'}},
        {"two octets", {0xC3, 0xA9}, 8, result::ok, 2, {0xE9}},
        {"three octets", {0xE2, 0x82, 0xAC}, 8, result::ok, 3, {0x20AC}},
        {"four octets keep the low 16 bits", {0xF0, 0x9F, 0x98, 0x80}, 8, result::ok, 4, {0xF600}},
        {"six octets", {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 8, result::ok, 6, {0xFFFF}},
        {"lone lead", {0xC3}, 8, result::partial, 0, {}},
        {"cut three-octet sequence", {'a', 0xE2, 0x82}, 8, result::partial, 1, {'a'}},
        {"bad continuation", {0xC3, 0x28}, 8, result::error, 1, {}},
        {"bad continuation after text", {'a', 'b', 0xE2, 0x82, 'c'}, 8, result::error, 4, {}},
        {"continuation as lead", {0x80}, 8, result::error, 0, {}},
        {"octet FE", {0xFE}, 8, result::error, 0, {}},
        {"octet FF", {'a', 0xFF}, 8, result::error, 1, {}},
        {"output full", {'a', 'b', 'c'}, 2, result::partial, 2, {'a', 'b'}},
        {"empty", {}, 8, result::ok, 0, {}},
    };
    utf8_facet const facet;
    for (row const& r : rows) {
        std::string const input = bytes(r.input);
        std::wstring out(r.room, L'\0');
        std::mbstate_t state{};
        // Both pointers start as null and the differences below use them, so the facet has to set
        // them on each outcome, including the row with no input.
        char const* from_next = nullptr;
        wchar_t* to_next = nullptr;
        result const got = facet.in(state, input.data(), input.data() + input.size(), from_next,
                                    out.data(), out.data() + out.size(), to_next);
        FS_EXPECT(r.name, "result", static_cast<int>(got), static_cast<int>(r.expected));
        FS_EXPECT(r.name, "octets consumed", static_cast<std::size_t>(from_next - input.data()),
                  r.consumed);
        // On error nothing of the current call counts as written.
        std::size_t const written =
            got == result::error ? 0 : static_cast<std::size_t>(to_next - out.data());
        FS_EXPECT(r.name, "units written", out.substr(0, written), units(r.output));
    }
}

// Here consumed counts wide units and room counts octets, the reverse of the decoding table.
QUILL_AUTO_TEST_CASE(utf8_encoding) {
    struct row {
        char const* name;
        std::vector<unsigned> input;
        std::size_t room;
        result expected;
        std::size_t consumed;
        std::vector<unsigned char> output;
    };
    // A unit is written whole or not at all. With 3 octets of room, 'a' takes one and 0x20AC needs
    // three, so only 'a' is consumed and the result is partial. Each surrogate becomes its own
    // three octets, so a pair takes six. The boundary rows sit where the encoded length grows:
    // 0x7F takes one octet and 0x80 two, 0x7FF two and 0x800 three.
    row const rows[] = {
        {"ascii", {'a'}, 8, result::ok, 1, {'a'}},
        {"two octets", {0xE9}, 2, result::ok, 1, {0xC3, 0xA9}},
        {"two octets without room", {0xE9}, 1, result::partial, 0, {}},
        {"three octets", {0x20AC}, 3, result::ok, 1, {0xE2, 0x82, 0xAC}},
        {"surrogates are encoded alone",
         {0xD83D, 0xDE00},
         8,
         result::ok,
         2,
         {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
        {"room for the first only", {0x20AC, 'a'}, 3, result::partial, 1, {0xE2, 0x82, 0xAC}},
        {"second cut short", {'a', 0x20AC}, 3, result::partial, 1, {'a'}},
        {"boundary 7F/80", {0x7F, 0x80}, 8, result::ok, 2, {0x7F, 0xC2, 0x80}},
        {"boundary 7FF/800", {0x7FF, 0x800}, 8, result::ok, 2, {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
    };
    utf8_facet const facet;
    for (row const& r : rows) {
        std::wstring const input = units(r.input);
        // Exactly as long as the room of the row, so the end pointer given to the facet is the
        // real end of the storage.
        std::string out(r.room, '\0');
        std::mbstate_t state{};
        wchar_t const* from_next = nullptr;
        char* to_next = nullptr;
        result const got = facet.out(state, input.data(), input.data() + input.size(), from_next,
                                     out.data(), out.data() + out.size(), to_next);
        FS_EXPECT(r.name, "result", static_cast<int>(got), static_cast<int>(r.expected));
        FS_EXPECT(r.name, "units consumed", static_cast<std::size_t>(from_next - input.data()),
                  r.consumed);
        // No row expects error, so to_next can be used for each of them without the exception made
        // in the decoding test.
        FS_EXPECT(r.name, "octets written",
                  out.substr(0, static_cast<std::size_t>(to_next - out.data())), bytes(r.output));
    }
}

// length() counts in two measures: max limits the characters, the return value is in octets. One
// character of E2 82 AC therefore gives 3.
QUILL_AUTO_TEST_CASE(utf8_length) {
    struct row {
        char const* name;
        std::vector<unsigned char> input;
        std::size_t max;
        int expected;
    };
    // The lead octet alone decides how far to step. C3 'x' 'y' counts as a two-octet sequence and
    // one more character, 3 in total, although decoding would reject the 'x'. A sequence that runs
    // past the end is not counted: 'a' E2 82 gives 1.
    row const rows[] = {
        {"max 0", {'a', 'b'}, 0, 0},
        {"all of ab", {'a', 'b'}, 5, 2},
        {"max limits", {'a', 'b', 'c'}, 2, 2},
        {"cut three-octet lead", {0xE2, 0x82}, 5, 0},
        {"whole sequences only", {'a', 0xE2, 0x82}, 5, 1},
        {"one three-octet sequence", {0xE2, 0x82, 0xAC, 'a'}, 1, 3},
        {"continuations not validated", {0xC3, 'x', 'y'}, 5, 3},
        {"empty", {}, 5, 0},
    };
    utf8_facet const facet;
    for (row const& r : rows) {
        // A copy on the heap of exactly the input, so that reading past it shows.
        std::vector<char> const input(r.input.begin(), r.input.end());
        std::mbstate_t state{};
        int const got = facet.length(state, input.data(), input.data() + input.size(), r.max);
        FS_EXPECT(r.name, "length()", got, r.expected);
    }
    char const text[] = "abc";
    std::mbstate_t state{};
    // The start lies behind the end here. A loop that stopped only when the two pointers were
    // equal would walk out of the text; the expected answer is 0.
    FS_EXPECT("reversed range", "length()", facet.length(state, text + 2, text, 5), 0);
}

// The maximum of 6 matches the longest sequence the decoding table accepts. An encoding() of 0
// means a varying number of octets per character, so callers cannot compute lengths by
// multiplying.
QUILL_AUTO_TEST_CASE(utf8_facet_properties) {
    utf8_facet const facet;
    QUILL_CHECK_EQUAL(facet.max_length(), 6);
    QUILL_CHECK_EQUAL(facet.encoding(), 0);
    QUILL_CHECK(!facet.always_noconv());
    char buffer[4];
    char* next = nullptr;
    std::mbstate_t state{};
    // UTF-8 has no shift state to close, so unshift writes nothing. It still has to set next,
    // which starts as null, to the beginning of the buffer.
    QUILL_TEST(facet.unshift(state, buffer, buffer + 4, next) == result::ok);
    QUILL_CHECK(next == buffer);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_CASE(codecvt_category) {
    auto const& cat = fs::codecvt_error_category();
    QUILL_CHECK_EQUAL(std::string(cat.name()), std::string("codecvt"));
    struct row {
        int value;
        char const* message;
    };
    // 0 to 3 stand for ok, partial, error and noconv in that order; 7 and -1 lie on either side of
    // that range and must get the fallback text instead of reading outside a table.
    row const rows[] = {{0, "ok"},     {1, "partial"},       {2, "error"},
                        {3, "noconv"}, {7, "unknown error"}, {-1, "unknown error"}};
    for (row const& r : rows)
        FS_EXPECT("value " + std::to_string(r.value), "message()", cat.message(r.value),
                  std::string(r.message));
    QUILL_CHECK_EQUAL(cat.id(), 0u);
    // Comparing addresses shows that two calls return the same object, which error codes depend on
    // when they refer to their category.
    QUILL_TEST(&cat == &fs::codecvt_error_category());
    QUILL_CHECK(!(cat == quill::system::generic_category()));
    char buffer[4];
    // The buffer has room for three letters and the terminator, so "partial" is cut to "par" and
    // stays a valid C string.
    QUILL_CHECK_EQUAL(std::string(cat.message(1, buffer, sizeof buffer)), std::string("par"));
    // The condition keeps the value and this category; it is not translated to a generic errno
    // condition.
    QUILL_CHECK(cat.default_error_condition(2) == quill::system::error_condition(2, cat));
}

QUILL_AUTO_TEST_SUITE(path_locale)

QUILL_AUTO_TEST_CASE(imbue_returns_the_previous_locale) {
    std::locale const utf8(std::locale(), new fs::detail::utf8_codecvt_facet);
    // The original is kept because this case restores it by hand: the second imbue is itself under
    // test, so the scope class is not used.
    std::locale const original = path::imbue(utf8);
    QUILL_CHECK(std::has_facet<path::codecvt_type>(original));
    // use_facet returns a reference into the locale, so equal addresses prove that codecvt() hands
    // out the very facet just installed and not a copy.
    QUILL_CHECK(&path::codecvt() == &std::use_facet<path::codecvt_type>(utf8));
    std::locale const second = path::imbue(original);
    // Locales compare equal when one is a copy of the other, so this holds only if imbue stored
    // the locale it was given.
    QUILL_CHECK(second == utf8);
    QUILL_CHECK(&path::codecvt() == &std::use_facet<path::codecvt_type>(original));
}

QUILL_AUTO_TEST_CASE(paths_convert_through_the_path_locale) {
    // The object needs its name: an unnamed temporary would be destroyed at the end of this
    // statement and put the old locale back before the first conversion.
    utf8_paths const scope;
    std::string const e_acute = bytes({0xC3, 0xA9});
    struct row {
        std::string narrow;
        std::wstring wide;
    };
    // In the wide literal a hexadecimal escape runs on for as long as hex digits follow. The 't'
    // ends it; a letter such as 'a' would become part of the number.
    row const rows[] = {
        {"a/b", L"a/b"},
        {e_acute + "t" + e_acute, L"\x00e9t\x00e9"},
        {"", L""},
    };
    for (row const& r : rows) {
        std::string const name = "text " + fs_test::show(r.narrow);
        FS_EXPECT(name, "path(const char*)", path(r.narrow.c_str()).native(), r.wide);
        FS_EXPECT(name, "path(std::string)", path(r.narrow).native(), r.wide);
        FS_EXPECT(name, "path(first, last)", path(r.narrow.begin(), r.narrow.end()).native(),
                  r.wide);
        path assigned;
        assigned = r.narrow;
        FS_EXPECT(name, "operator=(std::string)", assigned.native(), r.wide);
        // The way back: the path is built from wide text, so a mistake in decoding cannot hide one
        // in encoding.
        FS_EXPECT(name, "string()", path(r.wide).string(), r.narrow);
        std::ostringstream os;
        os << path(r.wide);
        // The inserter puts the text in double quotes, so the empty path prints as two quotes and
        // not as nothing.
        FS_EXPECT(name, "operator<<", os.str(), '"' + r.narrow + '"');
    }
    // The generic forms turn the backslash into a slash, whereas string() and native() keep
    // separators as written.
    FS_EXPECT("mixed", "generic_string()", path(L"a\\b/c").generic_string(), std::string("a/b/c"));
    FS_EXPECT("mixed", "generic_wstring()", path(L"a\\b/c").generic_wstring(),
              std::wstring(L"a/b/c"));
    std::wstring const wide_text = L"w/x";
    FS_EXPECT("wide range", "path(first, last)", path(wide_text.begin(), wide_text.end()).native(),
              wide_text);
    std::wostringstream wos;
    wos << path(L"\x00e9/b");
    FS_EXPECT("wide stream", "operator<<", wos.str(), std::wstring(L"\"\x00e9/b\""));
}

QUILL_AUTO_TEST_CASE(dispatch_copies_the_entry_path) {
    fs::directory_entry const entry(path(L"dir\\name"));
    std::wstring to = L"old text";
    // Unlike convert, dispatch replaces the target: "old text" is gone afterwards.
    fs::path_traits::dispatch(entry, to);
    QUILL_CHECK_EQUAL(to, std::wstring(L"dir\\name"));
    recording_facet facet;
    std::wstring other = L"x";
    fs::path_traits::dispatch(entry, other, facet);
    QUILL_CHECK_EQUAL(other, std::wstring(L"dir\\name"));
    // The entry already holds wide text, so the overload that takes a facet copies it without
    // calling the facet.
    QUILL_CHECK(facet.rooms.empty());
    // The entry's own text as the target stays as it is.
    fs::path_traits::dispatch(entry, const_cast<std::wstring&>(entry.path().native()));
    // Source and target are one string in the call above. Clearing the target before copying would
    // leave the entry empty.
    QUILL_CHECK_EQUAL(entry.path().native(), std::wstring(L"dir\\name"));
}

QUILL_AUTO_TEST_CASE(a_facet_given_to_a_constructor_wins) {
    recording_facet facet;
    path const p("xy", facet);
    QUILL_CHECK_EQUAL(p.native(), std::wstring(L"xy"));
    // Checked before string(facet) below, which converts through the same facet and would add a
    // second entry.
    QUILL_CHECK_EQUAL(facet.rooms.size(), 1u);
    QUILL_CHECK_EQUAL(p.string(facet), std::string("xy"));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(file_code_page)

// The default facet asks the platform which code page the file functions use,
// at every call, and reports any refusal as error without moving on.
QUILL_AUTO_TEST_CASE(windows_file_codecvt_uses_the_file_code_page) {
    fs_test::fake_platform fake;
    // Declared after the fake it refers to, so it is destroyed first and does not outlive it.
    fs_test::platform_scope const scope(fake);
    file_facet const facet;
    char const narrow[] = "ab";
    wchar_t wide[8];
    std::mbstate_t state{};
    char const* from_next = nullptr;
    wchar_t* to_next = nullptr;

    fake.ansi = true;
    QUILL_TEST(facet.in(state, narrow, narrow + 2, from_next, wide, wide + 8, to_next) ==
               result::ok);
    QUILL_CHECK(from_next == narrow + 2);
    QUILL_CHECK(to_next == wide + 2);
    QUILL_CHECK_EQUAL(std::wstring(wide, to_next), std::wstring(L"ab"));
    // Changed between two calls on the same facet: a code page remembered from construction or
    // from the first call would show up as ansi twice in the record below.
    fake.ansi = false;
    char out[8];
    wchar_t const* wide_next = nullptr;
    char* out_next = nullptr;
    // Reads the "ab" that in() left in wide, so this call depends on the one before it.
    QUILL_TEST(facet.out(state, wide, wide + 2, wide_next, out, out + 8, out_next) == result::ok);
    QUILL_TEST(std::string(out, out_next) == "ab");
    std::vector<fs_test::fsd::code_page> const ansi_then_oem{fs_test::fsd::code_page::ansi,
                                                             fs_test::fsd::code_page::oem};
    // Compared before conversions are made to fail, so the record holds just the two calls above.
    QUILL_CHECK_EQUAL_COLLECTIONS(fake.code_pages_seen.begin(), fake.code_pages_seen.end(),
                                  ansi_then_oem.begin(), ansi_then_oem.end());

    fake.fail_conversions = true;
    // Reset because the successful call left them pointing into the buffers; only from null can
    // the check below tell that a refused call did not touch them.
    from_next = nullptr;
    to_next = nullptr;
    QUILL_TEST(facet.in(state, narrow, narrow + 2, from_next, wide, wide + 8, to_next) ==
               result::error);
    QUILL_CHECK(from_next == nullptr && to_next == nullptr);
    QUILL_TEST(facet.out(state, wide, wide + 2, wide_next, out, out + 8, out_next) ==
               result::error);
    // Through a path, the refusal is the codecvt error.
    QUILL_CHECK_EXCEPTION(
        path("x"), quill::system::system_error, [](quill::system::system_error const& e) {
            QUILL_CHECK_EQUAL(std::string(e.what()),
                              "quill::filesystem::path codecvt to wstring: error");
            return std::string(e.what()) == "quill::filesystem::path codecvt to wstring: error";
        });
    // Building a path from wide text converts nothing, so the exception comes from string(), and
    // its message names the other direction.
    QUILL_CHECK_EXCEPTION(
        path(L"x").string(), quill::system::system_error, [](quill::system::system_error const& e) {
            QUILL_CHECK_EQUAL(std::string(e.what()),
                              "quill::filesystem::path codecvt to string: error");
            return std::string(e.what()) == "quill::filesystem::path codecvt to string: error";
        });
}

QUILL_AUTO_TEST_CASE(windows_file_codecvt_properties) {
    file_facet const facet;
    // The facet gives no usable bound: max_length() is 0, and length() is 0 even for three chars.
    // Code that sizes a buffer must use factors of its own, as convert does.
    QUILL_CHECK_EQUAL(facet.max_length(), 0);
    QUILL_CHECK_EQUAL(facet.encoding(), 0);
    QUILL_CHECK(!facet.always_noconv());
    char const text[] = "abc";
    std::mbstate_t state{};
    QUILL_CHECK_EQUAL(facet.length(state, text, text + 3, 3), 0);
}

QUILL_AUTO_TEST_SUITE_END()

// The platform's own narrow encoding: the Windows code page under Wine, UTF-8
// in the Linux build.
QUILL_AUTO_TEST_CASE(default_locale_round_trips_ascii) {
    // ASCII has the same octets in either encoding, so the expected text does not depend on the
    // platform. No locale is imbued here, and the slash shows that construction leaves separators
    // alone.
    path const p("dir/file.txt");
    QUILL_CHECK_EQUAL(p.native(), std::wstring(L"dir/file.txt"));
    QUILL_CHECK_EQUAL(p.string(), std::string("dir/file.txt"));
}
