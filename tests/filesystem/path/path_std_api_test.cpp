// The parts of the path interface that users of std::filesystem reach for,
// with std's meaning: the Unicode forms, concatenation, replacing the file
// name, hashing, the proximate form and the quoted stream operators.
#define QUILL_TEST_MODULE filesystem_path_std_api
#include <quill/test/unit_test.hpp>

#include "test_support.hpp"

#include <quill/filesystem.hpp>

#include <sstream>
#include <string>
#include <unordered_set>

namespace fs = quill::filesystem;
using fs::path;

// Each case builds paths from literals, applies one operation and compares the outcome, either as
// a path or as native() text. The choice matters: path equality treats a/b and a\b alike, so cases
// that care which separator was written compare the text. Table cases pass their rows through
// checks that name the row's input when they fail. The cases share no state, so their order is
// free.
QUILL_AUTO_TEST_CASE(unicode_forms_whatever_the_path_locale) {
    // e acute, then U+1F600 as a surrogate pair.
    path const p(std::wstring(L"\x00e9\\") + wchar_t(0xD83D) + wchar_t(0xDE00));
    // F0 9F 98 80 is the single four-byte form of U+1F600. Encoding the two surrogates separately
    // would give six bytes and fail here.
    std::string const utf8 = "\xC3\xA9\\\xF0\x9F\x98\x80";
    std::string const generic_utf8 = "\xC3\xA9/\xF0\x9F\x98\x80";
    auto const u8 = p.u8string();
    // Copying by iterators works whatever character type u8string() returns.
    QUILL_CHECK_EQUAL(std::string(u8.begin(), u8.end()), utf8);
    auto const gu8 = p.generic_u8string();
    QUILL_CHECK_EQUAL(std::string(gu8.begin(), gu8.end()), generic_utf8);
    QUILL_CHECK(p.u16string() == (std::u16string{0x00E9, u'\\', 0xD83D, 0xDE00}));
    QUILL_CHECK(p.generic_u16string() == (std::u16string{0x00E9, u'/', 0xD83D, 0xDE00}));
    // The pair joins into one unit: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    QUILL_CHECK(p.u32string() == (std::u32string{0x00E9, U'\\', 0x1F600}));
    QUILL_CHECK(p.generic_u32string() == (std::u32string{0x00E9, U'/', 0x1F600}));
    QUILL_CHECK(path().u32string().empty());
    // An unpaired surrogate has no UTF-8 or UTF-32 form.
    path const lone(std::wstring(L"a") + wchar_t(0xD800));
    QUILL_CHECK_THROW(lone.u8string(), quill::system::system_error);
    QUILL_CHECK_THROW(lone.u32string(), quill::system::system_error);
    // UTF-16 output passes the lone surrogate through: 'a' and 0xD800 make two units.
    QUILL_CHECK_EQUAL(lone.u16string().size(), 2u);
}

QUILL_AUTO_TEST_CASE(concat_adds_text_without_a_separator) {
    path p(L"dir/name");
    p += L".txt";
    p += std::string(".bak");
    p.concat(L"~");
    p.concat(std::wstring(L"1"));
    std::string const tail = "!";
    p.concat(tail.begin(), tail.end());
    // A path operand is appended as plain text too, with no separator before the 2.
    p += path(L"2");
    QUILL_CHECK_EQUAL(p.native(), std::wstring(L"dir/name.txt.bak~1!2"));
    path q(L"c:");
    q += "x";
    QUILL_CHECK_EQUAL(q.native(), std::wstring(L"c:x"));
}

QUILL_AUTO_TEST_CASE(replace_filename_keeps_the_parent_and_the_root) {
    struct row {
        wchar_t const* p;
        wchar_t const* replacement;
        wchar_t const* result;
    };
    // A separator is added only where the remaining parent needs one: a/b leaves a and gives a\c,
    // while / and c: take the name directly. In a/b/ the name after the last slash is empty, so b
    // stays. An empty replacement leaves no trailing separator.
    row const rows[] = {
        {L"a/b", L"c", L"a\\c"}, {L"/b", L"c", L"/c"},     {L"b", L"c", L"c"},
        {L"c:b", L"x", L"c:x"},  {L"c:/b", L"x", L"c:/x"}, {L"/", L"x", L"/x"},
        {L"c:", L"x", L"c:x"},   {L"c:/", L"x", L"c:/x"},  {L"a/b/", L"x", L"a/b\\x"},
        {L"a/b.txt", L"", L"a"}, {L"", L"x", L"x"},
    };
    for (row const& r : rows) {
        path p(r.p);
        FS_EXPECT(fs_test::show(r.p), "replace_filename()", p.replace_filename(r.replacement),
                  path(r.result));
        // The call above changed p in place. Its text is checked as well because a/c would equal
        // a\c as a path.
        FS_EXPECT(fs_test::show(r.p), "replace_filename() text", p.native(),
                  std::wstring(r.result));
    }
}

QUILL_AUTO_TEST_CASE(equal_paths_hash_alike) {
    struct row {
        wchar_t const* a;
        wchar_t const* b;
    };
    row const rows[] = {
        {L"a/b", L"a\\b"}, {L"a//b", L"a/b"},      {L"c:/x", L"c:\\x"},
        {L"", L""},        {L"c:/x/", L"c:\\x\\"},
    };
    for (row const& r : rows) {
        QUILL_TEST_CONTEXT(fs_test::show(r.a) << " and " << fs_test::show(r.b)) {
            QUILL_CHECK(path(r.a) == path(r.b));
            QUILL_CHECK_EQUAL(fs::hash_value(path(r.a)), fs::hash_value(path(r.b)));
            // std::hash has to agree with hash_value() across the two spellings, or unordered
            // containers would keep both.
            QUILL_CHECK_EQUAL(std::hash<path>()(path(r.a)), fs::hash_value(path(r.b)));
        }
    }
    // A trailing separator is part of the value, unlike a doubled one.
    QUILL_CHECK(fs::hash_value(path(L"a/b")) != fs::hash_value(path(L"a/b/")));
    // The first two spellings collapse into one element, which leaves two.
    std::unordered_set<path> const set{path(L"a/b"), path(L"a\\b"), path(L"a/c")};
    QUILL_CHECK_EQUAL(set.size(), 2u);
}

QUILL_AUTO_TEST_CASE(lexically_proximate_falls_back_to_the_path) {
    QUILL_CHECK_EQUAL(path(L"a/b/c").lexically_proximate(path(L"a")), path(L"b/c"));
    QUILL_CHECK_EQUAL(path(L"c:a").lexically_proximate(path(L"d:b")).native(),
                      std::wstring(L"c:a"));
    // Same drive, but only one side has a root directory, so no relative form exists.
    QUILL_CHECK_EQUAL(path(L"c:/foo").lexically_proximate(path(L"c:bar")).native(),
                      std::wstring(L"c:/foo"));
    QUILL_CHECK_EQUAL(path(L"a").lexically_proximate(path(L"a")).native(), std::wstring(L"."));
}

QUILL_AUTO_TEST_CASE(stream_operators_quote_and_read_back) {
    struct row {
        wchar_t const* p;
        char const* written;
    };
    row const rows[] = {
        {L"a b/c", "\"a b/c\""},
        {L"c:\\x", "\"c:\\\\x\""},
        {L"say \"hi\"", "\"say \\\"hi\\\"\""},
        {L"", "\"\""},
    };
    for (row const& r : rows) {
        std::ostringstream os;
        os << path(r.p);
        FS_EXPECT(fs_test::show(r.p), "operator<<", os.str(), std::string(r.written));
        // The trailing word shows that reading stops at the closing quote.
        std::istringstream is(os.str() + " rest");
        // Starts non-empty so that the row with the empty path proves the old value is replaced.
        path back(L"old");
        is >> back;
        FS_EXPECT(fs_test::show(r.p), "operator>>", back.native(), std::wstring(r.p));
        std::wostringstream wos;
        wos << path(r.p);
        std::wistringstream wis(wos.str());
        path wide_back;
        wis >> wide_back;
        FS_EXPECT(fs_test::show(r.p), "wide operator>>", wide_back.native(), std::wstring(r.p));
    }
    // An unquoted word is read as it stands.
    std::istringstream words("plain next");
    path word;
    words >> word;
    QUILL_CHECK_EQUAL(word.native(), std::wstring(L"plain"));
}
