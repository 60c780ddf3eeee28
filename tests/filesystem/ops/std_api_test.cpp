// The operations that users of std::filesystem reach for, with std's
// meaning, on a file system in memory: proximate, permissions with
// perm_options, the device and pipe predicates and an entry's link count.
#define QUILL_TEST_MODULE filesystem_ops_std_api
#include <quill/test/unit_test.hpp>

#include "checks.hpp"
#include "memory_platform.hpp"

using namespace fs_test;
using fs::perm_options;
using fs::perms;

namespace {

struct tree {
    memory_platform fake;
    platform_scope scope{fake};

    tree() {
        fake.add_directory(L"c:\\a");
        fake.add_directory(L"c:\\a\\b");
        fake.add_file(L"c:\\a\\b\\f.txt", "f");
        fake.current_directory = L"c:\\a";
    }
    // Reads the node directly, past the platform's calls, so it adds nothing to the log and no
    // injected failure reaches it. The path must exist, because the null that find returns for a
    // missing one is not checked.
    bool read_only(wchar_t const* p) {
        return (fake.find(p)->extra_attributes & d::file_flags::attribute_readonly) != 0;
    }
};

} // namespace

QUILL_FIXTURE_TEST_SUITE(std_api, tree)

QUILL_AUTO_TEST_CASE(proximate_is_relative_or_the_resolved_path) {
    fake.roots[L"d:"] = L"c:\\d";
    fake.add_directory(L"c:\\d");
    QUILL_CHECK_EQUAL(narrow(fs::proximate(L"c:/a/b/f.txt", L"c:/a")), "b\\f.txt");
    QUILL_CHECK_EQUAL(narrow(fs::proximate(L"b")), "b");
    // c:/x does not exist in this tree, but the ".." takes it back, so the base is c:/ and the
    // result starts at a.
    QUILL_CHECK_EQUAL(slashed(fs::proximate(L"c:/a/b/../b", L"c:/x/..")), "a/b");
    // Nothing leads from one drive to another: the path comes back resolved.
    QUILL_CHECK_EQUAL(slashed(fs::proximate(L"c:/a/./b", L"d:/")), "c:/a/b");
    fake.fail_every("GetFileAttributesW", errors::access_denied);
    error_code ec;
    QUILL_CHECK(fs::proximate(L"c:/a/b", L"c:/a", ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(5));
    // As with relative, the error names the base, not the first path.
    expect_filesystem_error([] { (void)fs::proximate(L"c:/a/b", L"c:/a"); }, 5, L"c:/a");
}

QUILL_AUTO_TEST_CASE(permissions_by_perm_options) {
    wchar_t const* const f = L"c:\\a\\b\\f.txt";
    // One read-only attribute stands for all write bits here: taking the owner's write bit away
    // sets it, and adding write bits clears it again.
    fs::permissions(f, perms::owner_write, perm_options::remove);
    QUILL_CHECK(read_only(f));
    fs::permissions(f, perms::owner_write | perms::group_write, perm_options::add);
    QUILL_CHECK(!read_only(f));
    fs::permissions(f, perms(0444), perm_options::replace);
    QUILL_CHECK(read_only(f));
    // nofollow may accompany one of the three actions; by itself it is refused further down.
    fs::permissions(f, perms(0666), perm_options::replace | perm_options::nofollow);
    QUILL_CHECK(!read_only(f));
    // Only read bits to add or remove: nothing to do on this platform.
    error_code ec = system_error(5);
    // The code starts at 5, so the next check also proves that a call with nothing to do clears
    // it.
    fs::permissions(f, perms::owner_read, perm_options::remove, ec);
    QUILL_CHECK(no_error(ec));
    QUILL_CHECK(!read_only(f));
    // Exactly one of replace, add and remove.
    for (perm_options const bad :
         {perm_options::add | perm_options::remove, perm_options::nofollow, perm_options(0)})
        QUILL_TEST_CONTEXT("options " << unsigned(bad)) {
            // Had the call gone through, 0444 would have made the file read-only, so a file still
            // writable shows that nothing was changed.
            fs::permissions(f, perms(0444), bad, ec);
            QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::invalid_argument)));
            QUILL_CHECK(!read_only(f));
        }
    expect_filesystem_error([&] { fs::permissions(f, perms(0444), perm_options::nofollow); },
                            int(std::errc::invalid_argument), f, {}, false);
    fs::permissions(L"c:\\a\\missing", perms(0444), perm_options::replace, ec);
    // The parent c:\a exists, so the fake reports a missing file and not a missing path.
    QUILL_CHECK_EQUAL(ec, system_error(2));
}

QUILL_AUTO_TEST_CASE(device_and_pipe_predicates_are_false_without_an_error) {
    error_code ec = system_error(5);
    for (wchar_t const* p : {L"c:\\a\\b\\f.txt", L"c:\\a", L"c:\\a\\missing"})
        QUILL_TEST_CONTEXT("path " << narrow(p)) {
            QUILL_CHECK(!fs::is_block_file(p));
            QUILL_CHECK(!fs::is_character_file(p));
            QUILL_CHECK(!fs::is_fifo(p));
            QUILL_CHECK(!fs::is_socket(p));
            QUILL_CHECK(!fs::is_block_file(p, ec));
            // On the first path this is the check that proves the old 5 is cleared; the later ones
            // show that no new error appears, even for the missing file.
            QUILL_CHECK(no_error(ec));
            QUILL_CHECK(!fs::is_character_file(p, ec));
            QUILL_CHECK(!fs::is_fifo(p, ec));
            QUILL_CHECK(!fs::is_socket(p, ec));
            QUILL_CHECK(no_error(ec));
        }
    fs::directory_entry const entry(L"c:\\a\\b\\f.txt");
    QUILL_CHECK(!entry.is_block_file() && !entry.is_character_file() && !entry.is_fifo() &&
                !entry.is_socket());
    QUILL_CHECK(!entry.is_socket(ec));
    QUILL_CHECK(no_error(ec));
    // The status predicates themselves.
    QUILL_CHECK(fs::is_fifo(fs::file_status(fs::file_type::fifo)));
    QUILL_CHECK(fs::is_socket(fs::file_status(fs::file_type::socket)));
    QUILL_CHECK(fs::is_block_file(fs::file_status(fs::file_type::block)));
    QUILL_CHECK(fs::is_character_file(fs::file_status(fs::file_type::character)));
    fake.fail_every("GetFileAttributesW", errors::access_denied);
    QUILL_CHECK(!fs::is_fifo(L"c:\\a", ec));
    // A failure other than a missing name does reach the code, with false as the answer.
    QUILL_CHECK_EQUAL(ec, system_error(5));
}

QUILL_AUTO_TEST_CASE(an_entry_counts_the_links_of_its_file) {
    // The existing file comes first here, the reverse of the platform's create_hard_link. The fake
    // raises the count to 2 before it copies the node to the new name.
    fs::create_hard_link(L"c:\\a\\b\\f.txt", L"c:\\a\\g.txt");
    // g.txt lies in c:\a, so this listing holds f.txt alone.
    for (fs::directory_entry const& entry : fs::directory_iterator(L"c:\\a\\b"))
        QUILL_CHECK_EQUAL(entry.hard_link_count(), 2u);
    error_code ec;
    // A value with all bits set takes the place of the count when the call fails.
    QUILL_CHECK_EQUAL(fs::directory_entry(L"c:\\a\\missing").hard_link_count(ec),
                      ~std::uintmax_t{0});
    QUILL_CHECK_EQUAL(ec, system_error(2));
}

QUILL_AUTO_TEST_SUITE_END()
