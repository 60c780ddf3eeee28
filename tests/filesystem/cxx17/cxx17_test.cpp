// The filesystem interface as a C++17 program uses it: every iterator
// compared with != and walked by range-for, and the path constants used
// where only an object will do (a reference, an address, std::count), which
// on Windows must link against the library's own definitions. The listing
// comes from a file system in memory, so it is the same on every platform.
#define QUILL_TEST_MODULE filesystem_cxx17
#include <quill/test/unit_test.hpp>

#include "memory_platform.hpp"

#include <quill/filesystem.hpp>

#include <algorithm>
#include <set>
#include <string>

static_assert(__cplusplus == 201703L, "this test is compiled as C++17");

namespace fs = quill::filesystem;
using fs_test::memory_platform;
using fs_test::platform_scope;

namespace {

std::string narrow(fs::path const& p) {
    std::string s;
    for (wchar_t c : p.native())
        s += static_cast<char>(c);
    return s;
}

struct tree {
    memory_platform fake;
    platform_scope scope{fake};

    tree() {
        fake.add_directory(L"c:\\t");
        fake.add_file(L"c:\\t\\a.txt");
        fake.add_directory(L"c:\\t\\sub");
        fake.add_file(L"c:\\t\\sub\\b.txt");
    }
};

wchar_t const* address_of(wchar_t const& c) {
    return &c;
}

} // namespace

QUILL_AUTO_TEST_CASE(path_iterators_compare_with_not_equal) {
    fs::path const p(L"c:/a/b");
    std::string elements;
    for (fs::path::iterator it = p.begin(), end = p.end(); it != end; ++it)
        elements += narrow(*it) + " ";
    for (fs::path const& element : p)
        elements += narrow(element) + " ";
    QUILL_CHECK_EQUAL(elements, "c: / a b c: / a b ");
    fs::path::const_iterator const first = p.begin();
    QUILL_CHECK(first != p.end());
    QUILL_CHECK(!(first != p.begin()));
}

QUILL_FIXTURE_TEST_CASE(directory_iterators_compare_with_not_equal, tree) {
    std::set<std::string> names;
    for (fs::directory_iterator it(L"c:\\t"), end; it != end; ++it)
        names.insert(narrow(it->path().filename()));
    for (fs::directory_entry const& entry : fs::directory_iterator(L"c:\\t"))
        names.insert("for " + narrow(entry.path().filename()));
    QUILL_CHECK_EQUAL(names.size(), 4u);
    QUILL_CHECK(names.count("for sub") == 1);

    std::set<std::string> all;
    for (fs::recursive_directory_iterator it(L"c:\\t"), end; it != end; ++it)
        all.insert(narrow(it->path()) + " " + std::to_string(it.depth()));
    for (fs::directory_entry const& entry : fs::recursive_directory_iterator(L"c:\\t"))
        all.insert("for " + narrow(entry.path()));
    QUILL_CHECK_EQUAL(all.size(), 6u);
    QUILL_CHECK(all.count("c:\\t\\sub\\b.txt 1") == 1);
    QUILL_CHECK(fs::directory_iterator(L"c:\\t") != fs::directory_iterator());
    QUILL_CHECK(!(fs::recursive_directory_iterator() != fs::recursive_directory_iterator()));
}

QUILL_AUTO_TEST_CASE(u8string_is_a_std_string_before_cxx20) {
    std::string const text = fs::path(L"\x00e9").u8string();
    QUILL_CHECK(text == "\xC3\xA9");
    QUILL_CHECK(fs::path(L"a\\b").generic_u8string() == "a/b");
}

QUILL_AUTO_TEST_CASE(path_constants_are_objects_a_program_can_refer_to) {
    std::wstring const text = L"a\\b/c\\d.e";
    QUILL_CHECK_EQUAL(std::count(text.begin(), text.end(), fs::path::preferred_separator), 2);
    QUILL_CHECK_EQUAL(std::count(text.begin(), text.end(), fs::path::separator), 1);
    wchar_t const& dot = fs::path::dot;
    QUILL_CHECK(dot == L'.');
    QUILL_CHECK(*address_of(fs::path::separator) == L'/');
    QUILL_CHECK(address_of(fs::path::preferred_separator) == &fs::path::preferred_separator);
    // Addresses the optimiser cannot fold away: each needs the library's object.
    wchar_t const* volatile const addresses[] = {&fs::path::separator,
                                                 &fs::path::preferred_separator, &fs::path::dot};
    QUILL_CHECK(*addresses[0] == L'/' && *addresses[1] == L'\\' && *addresses[2] == L'.');
    // Still constant expressions.
    static_assert(fs::path::preferred_separator == L'\\');
    switch (text[1]) {
    case fs::path::preferred_separator:
        break;
    default:
        QUILL_ERROR("a separator expected");
    }
}
