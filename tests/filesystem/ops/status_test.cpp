// Status and the read-only queries, on a file system in memory: symbolic
// links, junctions and other reparse points cannot be made under Wine (its
// CreateSymbolicLinkW reports success and creates nothing), nor can a file
// locked by another process; the real-file cases are in real_files_test.cpp.
#define QUILL_TEST_MODULE filesystem_ops_status
#include <quill/test/unit_test.hpp>

#include "checks.hpp"
#include "memory_platform.hpp"

#include <cstdint>
#include <ctime>

using namespace fs_test;
using fs::file_type;
using fs::perms;

namespace {

// c:\t holding one of each kind.
struct tree {
    memory_platform fake;
    // Refers to fake, so it must follow it here: built later, destroyed earlier.
    platform_scope scope{fake};

    tree() {
        fake.add_directory(L"c:\\t");
        fake.add_file(L"c:\\t\\notes.txt", "12345");
        // Read-only and with its extension in capitals: the 0555 expected below shows that .CMD
        // counts as executable whatever its case.
        fake.add_file(L"c:\\t\\run.CMD").extra_attributes = flags::attribute_readonly;
        fake.add_file(L"c:\\t\\tool.exe");
        fake.add_directory(L"c:\\t\\dir");
        fake.add_file(L"c:\\t\\dir\\inner.txt", "x");
        // A relative target, found from c:\t, the link's own directory; dir_link and junction
        // below name theirs in full.
        fake.add_symlink(L"c:\\t\\file_link", L"notes.txt", false);
        fake.add_symlink(L"c:\\t\\dir_link", L"c:\\t\\dir", true);
        fake.add_junction(L"c:\\t\\junction", L"c:\\t\\dir");
        fake.add_symlink(L"c:\\t\\dangling", L"c:\\t\\nothing", false);
        // A tag that is neither a symbolic link's nor a junction's: status gives reparse_point for
        // it and read_symlink refuses it.
        fake.add_reparse_point(L"c:\\t\\dedup", 0x80000013u);
        fake.add_file(L"c:\\t\\locked").locked = true;
    }
};

} // namespace

QUILL_AUTO_TEST_CASE(predicates_on_statuses) {
    struct row {
        file_type type;
        bool known, exists, regular, directory, symlink, other;
    };
    // "known" is false just for none, the type of a status that was not obtained. not_found is
    // known but does not exist; unknown is known and exists, since something is there whose type
    // cannot be told. "other" holds for what exists without being a regular file, a directory or a
    // link.
    row const rows[] = {
        {file_type::none, false, false, false, false, false, false},
        {file_type::not_found, true, false, false, false, false, false},
        {file_type::regular, true, true, true, false, false, false},
        {file_type::directory, true, true, false, true, false, false},
        {file_type::symlink, true, true, false, false, true, false},
        {file_type::reparse_point, true, true, false, false, false, true},
        {file_type::unknown, true, true, false, false, false, true},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("type " << int(r.type)) {
            fs::file_status const st(r.type);
            QUILL_CHECK_EQUAL(st.permissions(), perms::unknown);
            QUILL_CHECK_EQUAL(fs::status_known(st), r.known);
            QUILL_CHECK_EQUAL(fs::exists(st), r.exists);
            QUILL_CHECK_EQUAL(fs::is_regular_file(st), r.regular);
            QUILL_CHECK_EQUAL(fs::is_directory(st), r.directory);
            QUILL_CHECK_EQUAL(fs::is_symlink(st), r.symlink);
            QUILL_CHECK_EQUAL(fs::is_other(st), r.other);
        }
    static_assert(fs::file_status() == fs::file_status(file_type::none, perms::unknown));
    // These checks run at compile time, so a changed enumerator value stops the build instead of
    // failing a test case.
    static_assert(int(file_type::directory_symlink) == 11 && int(perms::unknown) == 0xFFFF);
    static_assert((perms::owner_all & perms::owner_write) == perms(0200));
    static_assert((fs::copy_options::recursive | fs::copy_options::skip_existing) ==
                  fs::copy_options(0x101));
    static_assert((fs::directory_options::pop_on_error & fs::directory_options::none) ==
                  fs::directory_options::none);
}

QUILL_FIXTURE_TEST_SUITE(statuses, tree)

QUILL_AUTO_TEST_CASE(status_and_symlink_status_classify_every_kind) {
    struct row {
        wchar_t const* name;
        file_type status;
        file_type symlink_status;
        perms permissions;
    };
    // Permissions start from 0666. The read-only attribute takes away the write bits, 0666 to
    // 0444, and an executable extension adds 0111: run.CMD gets 0444 + 0111 = 0555 and tool.exe
    // 0666 + 0111 = 0777. A directory gets no execute bits.
    row const rows[] = {
        {L"notes.txt", file_type::regular, file_type::regular, perms(0666)},
        {L"run.CMD", file_type::regular, file_type::regular, perms(0555)},
        {L"tool.exe", file_type::regular, file_type::regular, perms(0777)},
        {L"dir", file_type::directory, file_type::directory, perms(0666)},
        // Links are followed by status; the permissions stay the link's own.
        {L"file_link", file_type::regular, file_type::symlink, perms(0666)},
        {L"dir_link", file_type::directory, file_type::symlink, perms(0666)},
        {L"junction", file_type::directory, file_type::symlink, perms(0666)},
        {L"dedup", file_type::reparse_point, file_type::reparse_point, perms(0666)},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("entry " << narrow(r.name)) {
            fs::path const p = fs::path(L"c:\\t") / r.name;
            // Starts as a failure, so that no_error shows that success clears it.
            error_code ec(5, quill::system::generic_category());
            fs::file_status const st = fs::status(p, ec);
            QUILL_CHECK(no_error(ec));
            QUILL_CHECK_EQUAL(st.type(), r.status);
            QUILL_CHECK_EQUAL(st.permissions(), r.permissions);
            QUILL_CHECK_EQUAL(fs::symlink_status(p).type(), r.symlink_status);
            QUILL_CHECK_EQUAL(fs::is_symlink(p), r.symlink_status == file_type::symlink);
        }
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(a_missing_path_is_a_status_that_still_sets_the_error) {
    struct row {
        wchar_t const* p;
        int error;
    };
    // Error 2 means that the last element is missing, 3 that a directory on the way to it is. For
    // the dangling link the link itself is found, and following it gives the 2.
    row const rows[] = {{L"c:\\t\\missing", 2}, {L"c:\\t\\no\\such", 3}, {L"c:\\t\\dangling", 2}};
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("path " << narrow(r.p)) {
            error_code ec;
            fs::file_status const st = fs::status(r.p, ec);
            // Missing is an answer, so the permissions are none and the type not_found, in
            // contrast to a status that could not be read: type none with unknown permissions.
            QUILL_CHECK_EQUAL(st, fs::file_status(file_type::not_found, perms::none));
            QUILL_CHECK_EQUAL(ec, system_error(r.error));
            // Without an error code nothing is thrown.
            QUILL_CHECK_EQUAL(fs::status(r.p).type(), file_type::not_found);
            // The predicates answer without an error.
            QUILL_CHECK(!fs::exists(r.p, ec));
            // ec still held the error of status from above, so exists must have cleared it.
            QUILL_CHECK(no_error(ec));
        }
    // The dangling link itself exists.
    QUILL_CHECK_EQUAL(fs::symlink_status(L"c:\\t\\dangling").type(), file_type::symlink);
}

QUILL_AUTO_TEST_CASE(a_locked_file_has_unknown_status_and_other_errors_throw) {
    error_code ec;
    // Error 32, a sharing violation, proves that the file is there, so the type is unknown rather
    // than none and exists below answers true without throwing.
    QUILL_CHECK_EQUAL(fs::status(L"c:\\t\\locked", ec),
                      fs::file_status(file_type::unknown, perms::unknown));
    QUILL_CHECK_EQUAL(ec, system_error(32));
    QUILL_CHECK(fs::exists(L"c:\\t\\locked"));

    fake.fail_every("GetFileAttributesW", errors::access_denied);
    // Access denied says nothing about the file: the type is none, and the overload without an
    // error code throws instead of returning.
    QUILL_CHECK_EQUAL(fs::status(L"c:\\t\\notes.txt", ec),
                      fs::file_status(file_type::none, perms::unknown));
    QUILL_CHECK_EQUAL(ec, system_error(5));
    std::string const what = expect_filesystem_error([] { (void)fs::status(L"c:\\t\\notes.txt"); },
                                                     5, L"c:\\t\\notes.txt");
    // Pins the whole message: the operation, the error number, then the path in quotes.
    QUILL_CHECK_EQUAL(what,
                      std::string("quill::filesystem::status: error 5: \"c:\\t\\notes.txt\""));
}

QUILL_AUTO_TEST_CASE(status_of_a_link_whose_target_cannot_be_opened_is_the_status_failure) {
    // The attributes of the link are read, then opening the target fails.
    fake.fail_every("GetFileInformationByHandle", errors::access_denied);
    error_code ec;
    // The failure on the target outweighs the attributes already read: the caller gets none, not a
    // status made from the link alone.
    QUILL_CHECK_EQUAL(fs::status(L"c:\\t\\file_link", ec).type(), file_type::none);
    QUILL_CHECK_EQUAL(ec, system_error(5));
    // GetFileInformationByHandle works on an open handle, so this failure comes after the open and
    // the handle must still be closed.
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(links, tree)

QUILL_AUTO_TEST_CASE(read_symlink_returns_the_print_name) {
    // The target comes back as the link stores it: a relative one stays relative and is not joined
    // to c:\t.
    QUILL_CHECK_EQUAL(narrow(fs::read_symlink(L"c:\\t\\file_link")), "notes.txt");
    QUILL_CHECK_EQUAL(narrow(fs::read_symlink(L"c:\\t\\dir_link")), "c:\\t\\dir");
    QUILL_CHECK_EQUAL(narrow(fs::read_symlink(L"c:\\t\\junction")), "c:\\t\\dir");
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(read_symlink_of_another_tag_reports_error_50) {
    error_code ec;
    QUILL_CHECK(fs::read_symlink(L"c:\\t\\dedup", ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(50));
    std::string const what = expect_filesystem_error(
        [] { (void)fs::read_symlink(L"c:\\t\\dedup"); }, 50, L"c:\\t\\dedup");
    // rfind with position 0 matches at the start or not at all, so this tests how the message
    // begins and leaves the rest open.
    QUILL_CHECK_EQUAL(what.rfind("Unknown ReparseTag in quill::filesystem::read_symlink: ", 0), 0u);
    // Not a reparse point at all: the system's error.
    QUILL_CHECK(fs::read_symlink(L"c:\\t\\notes.txt", ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(4390));
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(read_symlink_rejects_reparse_data_that_points_outside_itself) {
    // A symbolic link whose print name claims 0x7FFE bytes.
    std::vector<unsigned char> data(24, 0);
    data[0] = 0x0C, data[3] = 0xA0;
    // The length sits in bytes 14 and 15, low byte first: 0xFE and 0x7F give 0x7FFE, 32766 bytes,
    // while the whole buffer has 24. The call must end in error 4392, not in a read past the end.
    data[14] = 0xFE, data[15] = 0x7F;
    fake.add_symlink(L"c:\\t\\bad", L"x", false).raw_reparse = data;
    error_code ec;
    QUILL_CHECK(fs::read_symlink(L"c:\\t\\bad", ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(4392));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(sizes_and_times, tree)

QUILL_AUTO_TEST_CASE(sizes_link_counts_and_identity) {
    QUILL_CHECK_EQUAL(fs::file_size(L"c:\\t\\notes.txt"), 5u);
    error_code ec;
    // A failed size or link count returns the largest uintmax_t next to the error, so 0 stays free
    // as the size of an empty file.
    QUILL_CHECK_EQUAL(fs::file_size(L"c:\\t\\dir", ec), ~std::uintmax_t{0});
    QUILL_CHECK_EQUAL(ec, system_error(50));
    QUILL_CHECK_EQUAL(fs::hard_link_count(L"c:\\t\\notes.txt"), 1u);
    QUILL_CHECK_EQUAL(fs::hard_link_count(L"c:\\t\\missing", ec), ~std::uintmax_t{0});
    QUILL_CHECK_EQUAL(ec, system_error(2));

    // equivalent compares the files reached, not the names: here it follows a link as the last
    // element, and in the next check a junction in the middle of the path.
    QUILL_CHECK(fs::equivalent(L"c:\\t\\file_link", L"c:\\t\\notes.txt"));
    QUILL_CHECK(fs::equivalent(L"c:\\t\\junction\\inner.txt", L"c:\\t\\dir\\inner.txt"));
    QUILL_CHECK(!fs::equivalent(L"c:\\t\\notes.txt", L"c:\\t\\tool.exe"));
    // One side missing: false without an error; both missing: the error.
    QUILL_CHECK(!fs::equivalent(L"c:\\t\\notes.txt", L"c:\\t\\missing", ec));
    QUILL_CHECK(no_error(ec));
    QUILL_CHECK(!fs::equivalent(L"c:\\t\\missing", L"c:\\t\\gone", ec));
    QUILL_CHECK_EQUAL(ec, system_error(2));
    expect_filesystem_error([] { (void)fs::equivalent(L"c:\\t\\missing", L"c:\\t\\gone"); }, 2,
                            L"c:\\t\\missing", L"c:\\t\\gone");
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(times_convert_from_filetime_in_both_directions) {
    struct row {
        std::uint64_t filetime;
        std::time_t seconds;
    };
    // FILETIME counts steps of 100 ns from 1601 and time_t seconds from 1970, 11644473600 seconds
    // later. So seconds are filetime / 10000000 - 11644473600: 116444736010000000 gives
    // 11644473601 - 11644473600 = 1. Times before 1970 must come out negative, as the third and
    // fourth rows do.
    row const rows[] = {
        {116444736000000000ULL, 0},
        {116444736010000000ULL, 1},
        {116444735990000000ULL, -1},
        {0, -11644473600},
        {116444736000000000ULL + 15000000ULL * 10000000ULL, 15000000},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("FILETIME " << r.filetime) {
            // Written straight into the fake, so that reading is checked without the setter; the
            // setter is then checked on tool.exe against the same number.
            fake.find(L"c:\\t\\notes.txt")->write_time = r.filetime;
            fake.find(L"c:\\t\\notes.txt")->creation_time = r.filetime;
            QUILL_CHECK_EQUAL(fs::last_write_time(L"c:\\t\\notes.txt"), r.seconds);
            QUILL_CHECK_EQUAL(fs::creation_time(L"c:\\t\\notes.txt"), r.seconds);
            if (r.filetime == 0)
                continue; // cannot be set: see below
            fs::last_write_time(L"c:\\t\\tool.exe", r.seconds);
            QUILL_CHECK_EQUAL(fake.find(L"c:\\t\\tool.exe")->write_time, r.filetime);
        }
    error_code ec;
    // -1 is a valid time, as the rows show, so a failure is marked by INT64_MIN.
    QUILL_CHECK_EQUAL(fs::last_write_time(L"c:\\t\\missing", ec), INT64_MIN);
    QUILL_CHECK_EQUAL(ec, system_error(2));
    // Times with no FILETIME to set: before 1601, past the end, and 1601 itself,
    // FILETIME 0, which the system takes as "leave the time unchanged".
    for (std::time_t const seconds :
         {std::time_t{-11644473601}, std::time_t{INT64_MAX}, std::time_t{-11644473600}})
        QUILL_TEST_CONTEXT("seconds " << seconds) {
            // The 5 is a marker that must survive the call. One second before 1601 would need a
            // negative FILETIME, INT64_MAX times 10000000 does not fit in 64 bits, and FILETIME 0
            // would change nothing, so all three must give error 87.
            fake.find(L"c:\\t\\tool.exe")->write_time = 5;
            fs::last_write_time(L"c:\\t\\tool.exe", seconds, ec);
            QUILL_CHECK_EQUAL(ec, system_error(87));
            QUILL_CHECK_EQUAL(fake.find(L"c:\\t\\tool.exe")->write_time, 5u);
        }
}

QUILL_AUTO_TEST_CASE(space_of_a_file_asks_for_its_directory) {
    fs::space_info const s = fs::space(L"c:\\t\\notes.txt");
    // last_space_path holds the path that reached the system call: the file's directory, not the
    // file.
    QUILL_CHECK_EQUAL(narrow(fake.last_space_path), "c:\\t");
    QUILL_CHECK_EQUAL(s.capacity, 4000u);
    QUILL_CHECK_EQUAL(s.free, 2000u);
    QUILL_CHECK_EQUAL(s.available, 1000u);
    // Through a link: the directory of what it names.
    (void)fs::space(L"c:\\t\\dir_link");
    // The link names a directory, so it is handed over itself, without being resolved.
    QUILL_CHECK_EQUAL(narrow(fake.last_space_path), "c:\\t\\dir_link");
    fake.current_directory = L"c:\\t";
    // (the canonical form names the root directory with a slash)
    (void)fs::space(L"file_link");
    // The link is resolved to c:/t/notes.txt and the directory of that is taken, hence the slash;
    // notes.txt below is no link and gives a backslash.
    QUILL_CHECK_EQUAL(narrow(fake.last_space_path), "c:/t");
    (void)fs::space(L"notes.txt");
    QUILL_CHECK_EQUAL(narrow(fake.last_space_path), "c:\\t");
    error_code ec;
    fs::space_info const missing = fs::space(L"c:\\t\\missing", ec);
    QUILL_CHECK_EQUAL(ec, system_error(2));
    QUILL_CHECK_EQUAL(missing.capacity, ~std::uintmax_t{0});
    expect_filesystem_error([] { (void)fs::space(L"c:\\t\\missing"); }, 2, L"c:\\t\\missing");
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(entries_and_paths, tree)

QUILL_AUTO_TEST_CASE(directory_entry_statuses_come_from_the_cache) {
    fs::directory_entry const listed(L"c:\\t\\notes.txt",
                                     fs::file_status(file_type::regular, perms(0666)),
                                     fs::file_status(file_type::regular, perms(0666)));
    std::size_t const before = fake.call_count();
    QUILL_CHECK(listed.is_regular_file());
    QUILL_CHECK(!listed.is_symlink());
    // An equal count proves that both answers came from the statuses given to the constructor,
    // without a system call.
    QUILL_CHECK_EQUAL(fake.call_count(), before);

    // Only the symlink status is known and it is not a link: it is copied.
    fs::directory_entry const half(L"c:\\t\\dir", fs::file_status(),
                                   fs::file_status(file_type::directory, perms(0666)));
    // The default file_status has type none, which marks it as still to be found. Had the symlink
    // status said link, the target would have to be asked.
    QUILL_CHECK(half.is_directory());
    QUILL_CHECK_EQUAL(fake.call_count(), before);

    // Unknown statuses are queried once, then cached.
    fs::directory_entry const link(L"c:\\t\\dir_link");
    // Here the entry has just its path. is_directory follows the link and is_symlink does not, so
    // both hold at once and two statuses get filled in. The entry is const: these queries store
    // into it all the same.
    QUILL_CHECK(link.is_directory());
    QUILL_CHECK(link.is_symlink());
    std::size_t const after = fake.call_count();
    QUILL_CHECK(link.is_directory() && link.is_symlink());
    QUILL_CHECK_EQUAL(fake.call_count(), after);
}

QUILL_AUTO_TEST_CASE(is_empty_of_files_and_directories) {
    fake.add_file(L"c:\\t\\empty.txt");
    fake.add_directory(L"c:\\t\\empty");
    // A file is empty at size 0, a directory when it has no entries.
    QUILL_CHECK(fs::is_empty(L"c:\\t\\empty.txt"));
    QUILL_CHECK(!fs::is_empty(L"c:\\t\\notes.txt"));
    QUILL_CHECK(fs::is_empty(L"c:\\t\\empty"));
    QUILL_CHECK(!fs::is_empty(L"c:\\t\\dir"));
    error_code ec;
    QUILL_CHECK(!fs::is_empty(L"c:\\t\\missing", ec));
    QUILL_CHECK_EQUAL(ec, system_error(2));
    expect_filesystem_error([] { (void)fs::is_empty(L"c:\\t\\missing"); }, 2, L"c:\\t\\missing");
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(current_and_initial_path) {
    fake.current_directory = L"c:\\t\\dir";
    QUILL_CHECK_EQUAL(narrow(fs::current_path()), "c:\\t\\dir");
    // An earlier call may already have fixed this value, so the test compares with what it got
    // here and not with a literal.
    fs::path const initial = fs::initial_path();
    fake.current_directory = L"c:\\t";
    // Fixed by the first call.
    QUILL_CHECK_EQUAL(narrow(fs::initial_path()), narrow(initial));
    fs::current_path(L"c:\\t\\dir");
    QUILL_CHECK_EQUAL(narrow(fake.current_directory), "c:\\t\\dir");
    error_code ec;
    fs::current_path(L"c:\\t\\missing", ec);
    QUILL_CHECK_EQUAL(ec, system_error(2));
    // Comes last, because from here on the current directory can no longer be read.
    fake.fail_every("GetCurrentDirectoryW", errors::access_denied);
    QUILL_CHECK(fs::current_path(ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(5));
    QUILL_CHECK(fs::possible_large_file_size_support());
}

QUILL_AUTO_TEST_SUITE_END()
