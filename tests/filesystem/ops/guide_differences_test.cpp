// The filesystem guide's table of differences from std::filesystem, row by
// row: each row of the table has its check here, keyed by the row's first
// cell as the guide writes it, and a row without a check (or a check
// without a row) fails the test. Operations run on a file system in memory.
#define QUILL_TEST_MODULE filesystem_ops_guide_differences
#include <quill/test/unit_test.hpp>

#include "checks.hpp"
#include "memory_platform.hpp"

#include <quill/filesystem/detail/utf8_codecvt_facet.hpp>

#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>

using namespace fs_test;
using fs::path;

namespace {

// Ties a table of checks to the guide that it mirrors. The table maps a row's key to a lambda, one
// test case compares those keys with the ones parsed from the guide's text, in both directions,
// and the other runs the lambdas. Each lambda runs while a new tree is alive, whose constructor
// fills the file system in memory, so one row can create, delete or write-protect files without
// disturbing the next. The lambdas take no arguments and reach that file system only through the
// library's own functions.
struct tree {
    memory_platform fake;
    // Declared after fake because members are built in order and destroyed in reverse, so fake
    // outlives the scope made from it.
    platform_scope scope{fake};

    tree() {
        fake.add_directory(L"c:\\t");
        fake.add_directory(L"c:\\t\\src");
        fake.add_file(L"c:\\t\\src\\a.txt", "a");
        fake.add_directory(L"c:\\t\\src\\sub");
        fake.add_file(L"c:\\t\\src\\sub\\b.txt", "b");
        // Relative paths in the checks resolve against this directory: system_complete(L"src")
        // must give c:\t\src.
        fake.current_directory = L"c:\\t";
    }
};

// Checks compare this string rather than the path where the kind of separator matters, as in
// foo\c:/bar, which holds both.
std::wstring text(path const& p) {
    return p.native();
}

// Each row's check, by the first cell of its row.
std::map<std::string, std::function<void()>> const checks = {
    {"error codes",
     [] {
         static_assert(std::is_same_v<fs::error_code, quill::system::error_code>);
         error_code ec;
         (void)fs::status(L"c:\\t\\missing", ec);
         QUILL_CHECK(ec.category() == quill::system::system_category());
     }},
    {"times",
     [] {
         // decltype does not evaluate its operand, so the empty path is never looked up.
         static_assert(std::is_same_v<decltype(fs::last_write_time(path())), std::time_t>);
         static_assert(std::is_same_v<decltype(fs::creation_time(path())), std::time_t>);
         fs::last_write_time(L"c:\\t\\src\\a.txt", 86400);
         QUILL_CHECK_EQUAL(fs::last_write_time(L"c:\\t\\src\\a.txt"), 86400);
     }},
    {"`path(\"a/b/\").filename()`", [] { QUILL_CHECK(text(path(L"a/b/").filename()) == L"."); }},
    {"`has_filename()`",
     [] {
         QUILL_CHECK(path(L"a/b/").has_filename());
         QUILL_CHECK(!path().has_filename());
     }},
    {"`lexically_normal()`",
     [] { QUILL_CHECK(text(path(L"C:\\x\\").lexically_normal()) == L"C:/x\\."); }},
    {"`path(\"foo\") / \"c:/bar\"`",
     [] { QUILL_CHECK(text(path("foo") / "c:/bar") == L"foo\\c:/bar"); }},
    {"`path(\"a/b\").remove_filename()`",
     [] { QUILL_CHECK(text(path("a/b").remove_filename()) == L"a"); }},
    {"`parent_path()` of `/` and of `//host`",
     [] {
         QUILL_CHECK(path(L"/").parent_path().empty());
         QUILL_CHECK(path(L"//host").parent_path().empty());
     }},
    {"`path(\"/\").filename()`", [] { QUILL_CHECK(text(path(L"/").filename()) == L"/"); }},
    {"`path(\".profile\")`",
     [] {
         // The only dot is the first character, so the extension starts there and nothing is left
         // for the stem.
         QUILL_CHECK(path(L".profile").stem().empty());
         QUILL_CHECK(text(path(L".profile").extension()) == L".profile");
     }},
    {"`lexically_relative`, `relative` with nothing in common",
     [] {
         QUILL_CHECK(path("a").lexically_relative("b").empty());
         // The paths are on different drives, so no relative path can join them; the result is
         // empty and nothing is thrown.
         QUILL_CHECK(fs::relative(L"c:/t/src", L"d:/x").empty());
     }},
    {"`canonical(\"\")`", [] { QUILL_CHECK(fs::canonical(L"") == fs::current_path()); }},
    {"`weakly_canonical` of a missing relative path",
     [] { QUILL_CHECK(text(fs::weakly_canonical(L"nowhere/./x")) == L"nowhere\\x"); }},
    {"`status(missing).permissions()`",
     [] { QUILL_CHECK(fs::status(L"c:\\t\\missing").permissions() == fs::perms::none); }},
    {"`equivalent(existing, missing)`",
     [] {
         error_code ec;
         QUILL_CHECK(!fs::equivalent(L"c:\\t\\src", L"c:\\t\\missing", ec));
         QUILL_CHECK(no_error(ec));
         // The overload without an error_code must return false as well, rather than throw for the
         // missing path.
         QUILL_CHECK(!fs::equivalent(L"c:\\t\\src", L"c:\\t\\missing"));
     }},
    {"`copy(dir, to)` without options",
     [] {
         fs::copy(L"c:\\t\\src", L"c:\\t\\copy");
         QUILL_CHECK(fs::exists(L"c:\\t\\copy\\a.txt"));
         QUILL_CHECK(fs::is_directory(L"c:\\t\\copy\\sub"));
         // The copy goes one level deep: sub is created, but b.txt inside it is not copied.
         QUILL_CHECK(fs::is_empty(L"c:\\t\\copy\\sub"));
     }},
    {"`remove_all(p, ec)` failing part-way",
     [] {
         // The first file goes, then the system refuses the second.
         fs::create_directory(L"c:\\t\\two");
         fs::copy_file(L"c:\\t\\src\\a.txt", L"c:\\t\\two\\1.txt");
         fs::copy_file(L"c:\\t\\src\\a.txt", L"c:\\t\\two\\2.txt");
         // Without a write bit the file becomes read-only, which is what makes its removal fail
         // below.
         fs::permissions(L"c:\\t\\two\\2.txt", fs::perms(0444));
         error_code ec;
         // The count covers what was removed before the failure, here 1.txt alone, and is returned
         // even though ec is set.
         QUILL_CHECK_EQUAL(fs::remove_all(L"c:\\t\\two", ec), 1u);
         QUILL_CHECK_EQUAL(ec, system_error(5));
     }},
    {"`is_directory(missing, ec)` and the other `is_*(p, ec)`",
     [] {
         error_code ec;
         (void)fs::status(L"c:\\t\\missing", ec);
         QUILL_CHECK_EQUAL(ec, system_error(2)); // the status says why
         struct predicate {
             char const* name;
             // The is_* functions are overloaded; this pointer type selects the overload that
             // takes an error_code when the table below is filled.
             bool (*is)(path const&, error_code&);
         };
         predicate const predicates[] = {
             {"is_directory", &fs::is_directory},
             {"is_regular_file", &fs::is_regular_file},
             {"is_symlink", &fs::is_symlink},
             {"is_other", &fs::is_other},
             {"exists", &fs::exists},
             {"is_fifo", &fs::is_fifo},
         };
         for (predicate const& p : predicates)
             QUILL_TEST_CONTEXT(p.name) {
                 // Starts from an error, so that the check below proves the call cleared ec and
                 // did not merely leave it untouched.
                 ec = system_error(5);
                 QUILL_CHECK(!p.is(L"c:\\t\\missing", ec));
                 QUILL_CHECK(no_error(ec));
             }
     }},
    {"`absolute(p, base)`, `canonical(p, base)`",
     [] {
         QUILL_CHECK(text(fs::absolute(L"x", L"c:/b")) == L"c:/b\\x");
         QUILL_CHECK(slashed(fs::canonical(L"src", L"c:/t")) == "c:/t/src");
         // Leaving out the base must mean the same as passing the current directory.
         QUILL_CHECK(fs::absolute(L"x") == fs::absolute(L"x", fs::current_path()));
     }},
    {"extras",
     [] {
         // Only the length is checked, since the characters put in place of the two % signs vary.
         QUILL_CHECK_EQUAL(fs::unique_path(L"%%").native().size(), 2u);
         QUILL_CHECK(!fs::initial_path().empty());
         fs::copy_directory(L"c:\\t\\src", L"c:\\t\\made");
         QUILL_CHECK(fs::is_directory(L"c:\\t\\made"));
         QUILL_CHECK(fs::system_complete(L"src") == path(L"c:\\t\\src"));
         error_code ec;
         (void)fs::creation_time(L"c:\\t\\src\\a.txt", ec);
         QUILL_CHECK(no_error(ec));
         QUILL_CHECK(fs::portable_file_name("a.txt") && !fs::windows_name("a:b"));
     }},
    {"narrow strings",
     [] {
         // The locale counts references to the facet and deletes it with the last one, so the new
         // needs no delete here. The locale that imbue returns is kept to be put back.
         std::locale const previous =
             path::imbue(std::locale(std::locale(), new fs::detail::utf8_codecvt_facet));
         // The two bytes are one character in UTF-8: the low bits of C3 and A9 give 3 * 64 + 41 =
         // 233, which is 0xE9.
         QUILL_CHECK(text(path("\xC3\xA9")) == L"\x00e9");
         // The locale is shared by all paths, so leaving the UTF-8 one in place would change how
         // later rows convert narrow strings.
         path::imbue(previous);
     }},
    {"`permissions`",
     [] {
         fs::permissions(L"c:\\t\\src\\a.txt", fs::perms(0444));
         QUILL_CHECK(fs::status(L"c:\\t\\src\\a.txt").permissions() == fs::perms(0444));
         // Read and execute bits are not kept: the file is writable again, as 0666.
         fs::permissions(L"c:\\t\\src\\a.txt", fs::perms(0200));
         QUILL_CHECK(fs::status(L"c:\\t\\src\\a.txt").permissions() == fs::perms(0666));
     }},
};

// The first cells of the rows of the guide's table of differences.
std::set<std::string> guide_rows() {
    std::ifstream guide(QUILL_FILESYSTEM_GUIDE);
    // An unreadable guide would otherwise give an empty set, and every check would be reported as
    // lacking a row.
    QUILL_REQUIRE_MESSAGE(guide, "cannot read " << QUILL_FILESYSTEM_GUIDE);
    std::set<std::string> rows;
    bool in_section = false;
    for (std::string line; std::getline(guide, line);) {
        // rfind from position 0 can match only at the start of the line. Each "## " heading sets
        // the flag anew, so the next one ends the section, while a "### " heading leaves it as it
        // is.
        if (line.rfind("## ", 0) == 0)
            in_section = line == "## Differences from `std::filesystem`";
        // Past the heading row (its first cell is empty) and the rule below it.
        if (!in_section || line.rfind("| ", 0) != 0 || line.rfind("| | ", 0) == 0 ||
            line.rfind("| --- ", 0) == 0)
            continue;
        // The cell starts after the leading "| " and ends before the next " | ". For "| times |
        // ..." the find gives 7, so 5 characters from index 2 are taken: "times". With no second
        // separator the rest of the line is taken.
        rows.insert(line.substr(2, line.find(" | ", 2) - 2));
    }
    return rows;
}

} // namespace

QUILL_AUTO_TEST_CASE(every_row_of_the_guide_has_a_check) {
    std::set<std::string> const rows = guide_rows();
    // A row that states where the library runs has nothing to check.
    std::set<std::string> const statements = {"platforms"};
    for (std::string const& row : rows)
        QUILL_TEST_CONTEXT("row " << row) {
            QUILL_CHECK(checks.count(row) == 1 || statements.count(row) == 1);
        }
    for (auto const& [row, check] : checks)
        QUILL_TEST_CONTEXT("check " << row) {
            QUILL_CHECK(rows.count(row) == 1);
        }
    // Catches what the loops let through: a statement that is no longer in the guide, or one that
    // also has a check.
    QUILL_CHECK_EQUAL(rows.size(), checks.size() + statements.size());
}

QUILL_AUTO_TEST_CASE(every_row_holds) {
    for (auto const& [row, check] : checks)
        QUILL_TEST_CONTEXT("row " << row) {
            // Needs a name to live until check returns; an unnamed temporary would be gone before
            // the call.
            tree t;
            check();
        }
}
