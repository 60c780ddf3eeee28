// Path resolution on a file system in memory: canonical forms through
// symbolic links (Wine creates none), the environment for the temporary
// directory and a scripted random generator for unique names.
#define QUILL_TEST_MODULE filesystem_ops_resolution
#include <quill/test/unit_test.hpp>

#include "checks.hpp"
#include "memory_platform.hpp"

#include <cctype>

using namespace fs_test;

namespace {

// Several cases end with a failure still injected or a file removed, so they count on a new tree
// for the next case.
struct tree {
    // Declared before the scope, which installs its address: members are destroyed in reverse
    // order, so the former platform is back before the fake goes away.
    memory_platform fake;
    platform_scope scope{fake};

    // The current directory c:\x lies outside c:\a, so a relative name resolved against the wrong
    // place shows in the result.
    tree() {
        fake.add_directory(L"c:\\a");
        fake.add_directory(L"c:\\a\\b");
        fake.add_file(L"c:\\a\\b\\f.txt");
        fake.add_directory(L"c:\\x");
        fake.add_directory(L"c:\\x\\y");
        fake.current_directory = L"c:\\x";
    }
};

} // namespace

QUILL_FIXTURE_TEST_SUITE(paths, tree)

QUILL_AUTO_TEST_CASE(absolute_joins_against_the_base) {
    struct row {
        wchar_t const* p;
        wchar_t const* base;
        char const* result;
    };
    row const rows[] = {
        // Another drive's directory is not c:'s: the system completes c:foo.
        {L"c:foo", L"d:/x/y", "c:\\x\\foo"},
        {L"c:foo", L"C:/x/y", "c:/x/y\\foo"},
        {L"/foo", L"d:/x", "d:/foo"},
        {L"c:/abs", L"d:/x", "c:/abs"},
        {L"rel", L"d:/x", "d:/x\\rel"},
        {L"", L"d:/x", "d:/x"},
        // A relative base is made absolute against the current directory.
        {L"rel", L"y", "c:\\x\\y\\rel"},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("path " << narrow(r.p) << ", base " << narrow(r.base)) {
            QUILL_CHECK_EQUAL(narrow(fs::absolute(r.p, r.base)), r.result);
        }
    QUILL_CHECK_EQUAL(narrow(fs::absolute(L"rel")), "c:\\x\\rel");
}

QUILL_AUTO_TEST_CASE(a_drive_relative_name_resolves_on_its_own_drive) {
    // The fake has one drive: d: stands for its directory c:\d, and the
    // current directory of d: is that directory's root, as the system keeps
    // one per drive. The current directory is c:\x, so grafting it onto d:
    // would name d:\x\victim.txt, another file.
    fake.roots[L"d:"] = L"c:\\d";
    // The fake's lexical_key swaps the leading d: for c:\d, so d:victim.txt becomes
    // c:\d\victim.txt.
    fake.add_directory(L"c:\\d");
    fake.add_directory(L"c:\\d\\x");
    fake.add_file(L"c:\\d\\victim.txt", "named");
    fake.add_file(L"c:\\d\\x\\victim.txt", "other file");
    // The contents differ in length, 5 bytes against 10, so the size tells which file was reached.
    QUILL_CHECK_EQUAL(fs::file_size(L"d:victim.txt"), 5u);
    QUILL_CHECK_EQUAL(narrow(fs::absolute(L"d:victim.txt")), "c:\\d\\victim.txt");
    QUILL_CHECK_EQUAL(narrow(fs::absolute(L"d:victim.txt", L"c:/x")), "c:\\d\\victim.txt");
    QUILL_CHECK_EQUAL(slashed(fs::weakly_canonical(L"d:victim.txt")), "c:/d/victim.txt");
    QUILL_CHECK_EQUAL(narrow(fs::relative(L"d:victim.txt", L"c:/d")), "victim.txt");
    QUILL_CHECK(fs::remove(fs::canonical(L"d:victim.txt")));
    QUILL_CHECK(!fake.exists(L"c:\\d\\victim.txt"));
    QUILL_CHECK(fake.exists(L"c:\\d\\x\\victim.txt"));
    // A failing completion is the error of the call.
    fake.fail_every("GetFullPathNameW", errors::access_denied);
    error_code ec;
    QUILL_CHECK(fs::absolute(L"d:victim.txt", ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(5));
}

QUILL_AUTO_TEST_CASE(canonical_resolves_links_and_dots) {
    fake.add_symlink(L"c:\\a\\rel_link", L"b\\f.txt", false);
    fake.add_symlink(L"c:\\a\\dir_link", L"c:\\a\\b", true);
    // Read from c:\x, the directory of the link, ..\a names c:\a, so up/b in the rows ends at
    // c:\a\b.
    fake.add_symlink(L"c:\\x\\up", L"..\\a", true);
    struct row {
        wchar_t const* p;
        char const* result;
    };
    row const rows[] = {
        {L"c:/a/./b/../b/f.txt", "c:/a/b/f.txt"},
        // A relative target resolves against the link's directory.
        {L"c:/a/rel_link", "c:/a/b/f.txt"},
        {L"c:/a/dir_link/f.txt", "c:/a/b/f.txt"},
        {L"up/b", "c:/a/b"},
        // A missing element that a later ".." takes back.
        {L"c:/a/b/missing/../f.txt", "c:/a/b/f.txt"},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("path " << narrow(r.p)) {
            QUILL_CHECK_EQUAL(slashed(fs::canonical(r.p, L"c:\\x")), r.result);
        }
    // A count above zero would be a handle left open after reading the reparse data of some link.
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(canonical_of_a_missing_path_is_condition_2) {
    error_code ec;
    QUILL_CHECK(fs::canonical(L"c:/a/missing", ec).empty());
    // The code is in the generic category, so comparing it with system_error(2) would fail.
    QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::no_such_file_or_directory)));
    expect_filesystem_error([] { (void)fs::canonical(L"c:/a/missing"); },
                            int(std::errc::no_such_file_or_directory), L"c:/a/missing", {}, false);
}

// Reparse data of a symbolic link whose print name is `name`.
std::vector<unsigned char> symlink_data(std::wstring const& name) {
    // A header of 20 bytes, then two per character, laid out as in the fake's reparse_data: "loop"
    // takes 28 bytes.
    std::vector<unsigned char> b(20 + 2 * name.size(), 0);
    b[0] = 0x0C, b[3] = 0xA0;
    // The print name's length in bytes, 8 for "loop". One byte holds it, so a name may have at
    // most 127 characters. The offset at 12 and the substitute name's length at 10 stay 0.
    b[14] = static_cast<unsigned char>(2 * name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        b[20 + 2 * i] = static_cast<unsigned char>(name[i]);
    return b;
}

QUILL_AUTO_TEST_CASE(canonical_stops_on_a_cycle_of_links) {
    // The system opens the link (its target exists) but its reparse data
    // names the link itself: resolving it never ends.
    fake.add_symlink(L"c:\\a\\loop", L"b\\f.txt", false).raw_reparse = symlink_data(L"loop");
    error_code ec;
    QUILL_CHECK(fs::canonical(L"c:/a/loop", ec).empty());
    // The fake follows the link by its target b\f.txt and finds a file, so this 1921 is the
    // resolver giving up by itself, not a failed open passed on.
    QUILL_CHECK_EQUAL(ec, system_error(1921));
    // Two links naming each other cannot even be opened.
    fake.add_symlink(L"c:\\a\\one", L"c:\\a\\two", false);
    fake.add_symlink(L"c:\\a\\two", L"c:\\a\\one", false);
    // Here the fake's own resolve uses up its 32 hops between the two links and fails with the
    // same 1921.
    QUILL_CHECK(fs::canonical(L"c:/a/one", ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(1921));
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(weakly_canonical_keeps_the_missing_rest) {
    fake.add_symlink(L"c:\\a\\dir_link", L"c:\\a\\b", true);
    struct row {
        wchar_t const* p;
        char const* result;
    };
    // The existing front is resolved through its links and the rest is added to it. Where no
    // element exists, as with nowhere/x, the path stays relative and is not completed with c:\x.
    row const rows[] = {
        {L"c:/a/dir_link/missing/x", "c:/a/b\\missing\\x"},
        {L"c:/a/b/missing/../f.txt", "c:/a/b/f.txt"},
        {L"c:/a/b", "c:/a/b"},
        {L"nowhere/x", "nowhere/x"},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("path " << narrow(r.p)) {
            QUILL_CHECK_EQUAL(slashed(fs::weakly_canonical(r.p)), slashed(r.result));
        }
    // Access denied does not say that a name is missing, so it ends the call with the error
    // instead of joining the missing rest.
    fake.fail_every("GetFileAttributesW", errors::access_denied);
    error_code ec;
    QUILL_CHECK(fs::weakly_canonical(L"c:/a/b", ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(5));
}

QUILL_AUTO_TEST_CASE(resolution_keeps_the_long_path_prefix_as_written) {
    struct row {
        wchar_t const* p;
        char const* canonical;
        char const* weakly_canonical;
    };
    row const rows[] = {
        {L"\\\\?\\c:\\a\\b\\..\\b\\f.txt", "\\\\?\\c:\\a\\b\\f.txt", "\\\\?\\c:\\a\\b\\f.txt"},
        {L"\\\\?\\c:\\a", "\\\\?\\c:\\a", "\\\\?\\c:\\a"},
        {L"\\\\?\\c:\\a\\missing\\x", "", "\\\\?\\c:\\a\\missing\\x"},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("path " << narrow(r.p)) {
            error_code ec;
            // The third path does not exist: the error form then returns an empty path, which
            // equals the "" of the row, where the other form would throw.
            QUILL_CHECK_EQUAL(narrow(fs::canonical(r.p, ec)), r.canonical);
            QUILL_CHECK_EQUAL(narrow(fs::weakly_canonical(r.p)), r.weakly_canonical);
        }
}

QUILL_AUTO_TEST_CASE(weakly_canonical_of_the_empty_path_clears_the_error) {
    // Starts with an error, so that a call that leaves the code untouched is caught.
    error_code ec = system_error(5);
    QUILL_CHECK(fs::weakly_canonical(L"", ec).empty());
    QUILL_CHECK(no_error(ec));
}

QUILL_AUTO_TEST_CASE(relative_between_existing_locations) {
    QUILL_CHECK_EQUAL(narrow(fs::relative(L"c:/a/b", L"c:/a")), "b");
    QUILL_CHECK_EQUAL(narrow(fs::relative(L"c:/a", L"c:/a/b")), "..");
    QUILL_CHECK_EQUAL(slashed(fs::relative(L"c:/a/b/f.txt", L"c:/x/y")), "../../a/b/f.txt");
    fake.fail_every("GetFileAttributesW", errors::access_denied);
    // Both locations would fail now, and the report names the base, c:/x, not c:/a/b.
    expect_filesystem_error([] { (void)fs::relative(L"c:/a/b", L"c:/x"); }, 5, L"c:/x");
}

QUILL_AUTO_TEST_CASE(system_complete_grows_its_buffer) {
    std::wstring long_name(300, L'n');
    fs::path const completed = fs::system_complete(long_name);
    QUILL_CHECK_EQUAL(completed.native().size(), 5u + 300u);
    QUILL_CHECK_EQUAL(narrow(fs::system_complete(L"y")), "c:\\x\\y");
    // The fake itself would complete an empty name to c:\x, so the empty result is the library's
    // own rule.
    QUILL_CHECK(fs::system_complete(L"").empty());
    fake.fail_every("GetFullPathNameW", errors::access_denied);
    expect_filesystem_error([] { (void)fs::system_complete(L"y"); }, 5, L"y");
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(temporary_names, tree)

QUILL_AUTO_TEST_CASE(temp_directory_path_takes_the_first_existing_candidate) {
    fake.add_directory(L"c:\\tmp");
    fake.add_directory(L"c:\\home\\Temp");
    // c:\windows\Temp is not created, yet the fourth row expects it: the last candidate is
    // returned even when it is missing.
    fake.add_directory(L"c:\\windows");
    struct row {
        std::map<std::wstring, std::wstring> environment;
        char const* result;
    };
    row const rows[] = {
        {{{L"TMP", L"c:\\tmp"}, {L"TEMP", L"c:\\x"}}, "c:\\tmp"},
        {{{L"TMP", L"c:\\missing"}, {L"TEMP", L"c:\\x"}}, "c:\\x"},
        {{{L"TMP", L""}, {L"TEMP", L"c:\\a\\b\\f.txt"}, {L"USERPROFILE", L"c:\\home"}},
         "c:\\home\\Temp"},
        {{{L"LOCALAPPDATA", L"c:\\a"}}, "c:\\windows\\Temp"},
        // A relative directory is completed against the current one (c:\x).
        {{{L"TMP", L"."}, {L"TEMP", L"c:\\tmp"}}, "c:\\x"},
        {{{L"TMP", L"y"}}, "c:\\x\\y"},
        {{{L"TMP", L"\\tmp"}}, "c:\\tmp"},
        {{{L"TMP", L"missing"}, {L"TEMP", L"c:\\tmp"}}, "c:\\tmp"},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("expected " << r.result) {
            fake.environment = r.environment;
            QUILL_CHECK_EQUAL(narrow(fs::temp_directory_path()), r.result);
        }
    // A completion that fails passes over the variable.
    fake.environment = {{L"TMP", L"."}, {L"TEMP", L"c:\\tmp"}};
    fake.fail_every("GetFullPathNameW", errors::access_denied);
    // TEMP is absolute already, so it is accepted while GetFullPathNameW still fails.
    QUILL_CHECK_EQUAL(narrow(fs::temp_directory_path()), "c:\\tmp");
    fake.environment.clear();
    // The fake remembers one failing name, so this also lifts the failure of GetFullPathNameW.
    fake.fail_every("GetWindowsDirectoryW", errors::access_denied);
    error_code ec;
    QUILL_CHECK(fs::temp_directory_path(ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(5));
}

QUILL_AUTO_TEST_CASE(unique_path_replaces_each_percent_sign_with_a_digit) {
    // The first byte 0x0F gives f, then 0, and the second, 0x1E, gives e, then 1.
    std::string const s = narrow(fs::unique_path(L"%%%%-%%%%.tmp"));
    QUILL_CHECK_EQUAL(s.size(), 13u);
    QUILL_CHECK_EQUAL(s.substr(4, 1) + s.substr(9), "-.tmp");
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 7, 8})
        QUILL_TEST_CONTEXT("digit " << i << " of " << s) {
            QUILL_CHECK(std::isxdigit(static_cast<unsigned char>(s[i])) && !std::isupper(s[i]));
        }
    // The fake's bytes are 0x0F, 0x1E, ...: low nibble first.
    QUILL_CHECK_EQUAL(s.substr(0, 4), "f0e1");
    QUILL_CHECK_EQUAL(fake.random_calls, 1u);
    // 33 digits take two batches of 16 bytes.
    fake.random_calls = 0;
    std::string const many = narrow(fs::unique_path(std::wstring(33, L'%')));
    QUILL_CHECK_EQUAL(fake.random_calls, 2u);
    // The first batch gives 32 digits; the last one is the low nibble of the second batch's first
    // byte, 0x0F again.
    QUILL_CHECK_EQUAL(many.substr(32), "f");
    fake.random_calls = 0;
    QUILL_CHECK_EQUAL(narrow(fs::unique_path(L"plain")), "plain");
    QUILL_CHECK_EQUAL(fake.random_calls, 0u);
}

QUILL_AUTO_TEST_CASE(unique_path_maps_generator_failures) {
    struct row {
        std::uint32_t status;
        int error;
    };
    row const rows[] = {{0xC0000017u, 14}, {0xC000000Du, 87}, {0xC0000008u, 6}, {0xC0000001u, 50}};
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("status " << std::hex << r.status) {
            // The statuses have the top bit set and are negative as signed numbers: 0xC0000017
            // becomes -1073741801.
            fake.random_status = static_cast<std::int32_t>(r.status);
            error_code ec;
            QUILL_CHECK(fs::unique_path(L"%%", ec).empty());
            QUILL_CHECK_EQUAL(ec, system_error(r.error));
        }
    // The loop leaves the status of the last row in place, hence 50. The error carries no path.
    expect_filesystem_error([] { (void)fs::unique_path(L"%"); }, 50);
}

QUILL_AUTO_TEST_SUITE_END()
