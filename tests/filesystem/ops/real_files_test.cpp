// The operations on real files, in a directory made for each case under the
// system's temporary directory (on Windows, and under Wine here). Symbolic
// links, junctions, locked files and failing calls are in the tests on the
// file system in memory: Wine's CreateSymbolicLinkW reports success and
// creates nothing.
#define QUILL_TEST_MODULE filesystem_ops_real_files
#include <quill/test/unit_test.hpp>

#include "checks.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

using namespace fs_test;
using fs::copy_options;
using fs::file_type;
using fs::perms;

namespace {

// A fresh directory, removed with everything in it at the end.
class scratch {
public:
    // The random part of the name keeps cases and parallel runs apart. If creating the directory
    // throws, the object was never built, so the destructor does not run.
    scratch() : root(fs::temp_directory_path() / fs::unique_path(L"quill-ops-%%%%-%%%%-%%%%")) {
        fs::create_directory(root);
    }
    // A copy would hold the same root, and the first destructor to run would remove the directory
    // under the other.
    scratch(scratch const&) = delete;
    scratch& operator=(scratch const&) = delete;
    // All calls take an error_code, because an exception leaving a destructor would end the test
    // program. An error while listing ends the loop, and remove_all is still tried. Windows does
    // not remove a directory that is some process's current one, so a case that moves into the
    // scratch directory has to move out before it ends.
    ~scratch() {
        error_code ec;
        // Read-only files would stop the removal.
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            fs::permissions(it->path(), perms(0666), ec);
        fs::remove_all(root, ec);
    }

    // The name may have several parts, as in L"a/b/c". Nothing is created by joining.
    fs::path operator/(wchar_t const* name) const { return root / name; }

    // An existing file is truncated first, so a second write replaces the content. Binary mode
    // stops "\n" from becoming two bytes, which keeps sizes equal to content.size(). The stream
    // closes on return, so later size and time queries see the finished file. The parent directory
    // must already exist.
    void write(wchar_t const* name, std::string const& content) const {
        std::ofstream out((root / name).string(), std::ios::binary);
        out << content;
    }
    // A file that cannot be opened reads as an empty string, so comparing with "" does not tell a
    // missing file from an empty one.
    std::string read(wchar_t const* name) const {
        std::ifstream in((root / name).string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path const root;
};

// Each case of a suite on disk works in its own scratch directory `s`.
struct in_scratch_directory {
    scratch s;
};

// Joins the names of one level, each followed by a space. The set sorts them, so the result does
// not depend on the order in which the system lists them: a directory holding "empty" and "a"
// gives "a empty ".
std::string names_of(fs::directory_iterator it) {
    std::set<std::string> names;
    for (; it != fs::directory_iterator(); ++it)
        names.insert(narrow(it->path().filename()));
    std::string s;
    for (auto const& n : names)
        s += n + " ";
    return s;
}

} // namespace

QUILL_FIXTURE_TEST_SUITE(on_disk, in_scratch_directory)

QUILL_AUTO_TEST_CASE(status_of_files_directories_and_missing_paths) {
    s.write(L"notes.txt", "hello");
    // The upper-case extension matters: the execute bits expected below come from the extension,
    // whatever its case.
    s.write(L"run.CMD", "");
    fs::create_directory(s / L"dir");
    fs::permissions(s / L"run.CMD", perms(0444));
    QUILL_CHECK_EQUAL(fs::status(s / L"notes.txt"),
                      fs::file_status(file_type::regular, perms(0666)));
    // The extension adds 0111 to 0666, giving 0777, and the read-only state takes away the write
    // bits 0222, which leaves 0555.
    QUILL_CHECK_EQUAL(fs::status(s / L"run.CMD"), fs::file_status(file_type::regular, perms(0555)));
    QUILL_CHECK(fs::is_directory(s / L"dir"));
    QUILL_CHECK_EQUAL(fs::symlink_status(s / L"dir").type(), file_type::directory);
    error_code ec;
    // Both missing paths have the type not_found, but the codes differ: 2 when only the last part
    // is missing, 3 when a directory on the way to it is.
    QUILL_CHECK_EQUAL(fs::status(s / L"missing", ec).type(), file_type::not_found);
    QUILL_CHECK_EQUAL(ec, system_error(2));
    QUILL_CHECK_EQUAL(fs::status(s / L"no/such", ec).type(), file_type::not_found);
    QUILL_CHECK_EQUAL(ec, system_error(3));
    QUILL_CHECK(!fs::exists(s / L"missing"));
    // ec still holds error 3 from the call above, so the next check also shows that a successful
    // call clears it.
    QUILL_CHECK(fs::exists(s / L"notes.txt", ec));
    QUILL_CHECK(no_error(ec));
}

QUILL_AUTO_TEST_CASE(sizes_counts_identity_and_emptiness) {
    s.write(L"five", "12345");
    s.write(L"empty", "");
    fs::create_directory(s / L"dir");
    QUILL_CHECK_EQUAL(fs::file_size(s / L"five"), 5u);
    error_code ec;
    // A directory has no file size: the answer is the largest uintmax_t together with error 50
    // (not supported), so a caller cannot take it for a real size.
    QUILL_CHECK_EQUAL(fs::file_size(s / L"dir", ec), ~std::uintmax_t{0});
    QUILL_CHECK_EQUAL(ec, system_error(50));
    expect_filesystem_error([&] { (void)fs::file_size(s / L"missing"); }, 2, s / L"missing");
    QUILL_CHECK_EQUAL(fs::hard_link_count(s / L"five"), 1u);
    // The two spellings differ but lead to one file; equivalence is about the file, not the text
    // of the path.
    QUILL_CHECK(fs::equivalent(s / L"five", s / L"dir/../five"));
    QUILL_CHECK(!fs::equivalent(s / L"five", s / L"empty"));
    // One missing side makes the paths different but is no error. ec held 50 before this call, so
    // it has to be cleared here.
    QUILL_CHECK(!fs::equivalent(s / L"five", s / L"missing", ec));
    QUILL_CHECK(no_error(ec));
    QUILL_CHECK(fs::is_empty(s / L"empty"));
    QUILL_CHECK(!fs::is_empty(s / L"five"));
    QUILL_CHECK(fs::is_empty(s / L"dir"));
    QUILL_CHECK(!fs::is_empty(s.root));
    fs::resize_file(s / L"five", 2);
    QUILL_CHECK_EQUAL(s.read(L"five"), "12");
}

QUILL_AUTO_TEST_CASE(times_before_and_after_1970) {
    s.write(L"f", "x");
    // The third value is -31536000, 365 days before the epoch, so negative times must survive the
    // round trip just as 0 and 1 do.
    for (std::time_t const t :
         {std::time_t{1}, std::time_t{0}, std::time_t{-86400 * 365}, std::time_t{1700000000}})
        QUILL_TEST_CONTEXT("time " << t) {
            fs::last_write_time(s / L"f", t);
            QUILL_CHECK_EQUAL(fs::last_write_time(s / L"f"), t);
        }
    QUILL_CHECK_GT(fs::creation_time(s / L"f"), 0);
    error_code ec;
    // -1 could not mark failure, since it is a valid time one second before 1970; the smallest
    // 64-bit value is used instead.
    QUILL_CHECK_EQUAL(fs::last_write_time(s / L"missing", ec), INT64_MIN);
    QUILL_CHECK_EQUAL(ec, system_error(2));
}

QUILL_AUTO_TEST_CASE(space_of_a_directory_and_of_a_file) {
    s.write(L"f", "x");
    fs::space_info const dir = fs::space(s.root);
    fs::space_info const file = fs::space(s / L"f");
    QUILL_CHECK_GT(dir.capacity, 0u);
    QUILL_CHECK_NE(dir.capacity, ~std::uintmax_t{0});
    QUILL_CHECK_LE(dir.available, dir.capacity);
    QUILL_CHECK_LE(dir.free, dir.capacity);
    // A file answers for the volume it lies on. Only the capacity is compared, because free space
    // can change between the two calls.
    QUILL_CHECK_EQUAL(file.capacity, dir.capacity);
    error_code ec;
    (void)fs::space(s / L"missing", ec);
    QUILL_CHECK_EQUAL(ec, system_error(2));
}

QUILL_AUTO_TEST_CASE(create_directory_and_directories) {
    QUILL_CHECK(fs::create_directory(s / L"d"));
    error_code ec;
    // Finding the directory already there gives false without an error, while a file of that name,
    // further down, gives false with error 183 (already exists).
    QUILL_CHECK(!fs::create_directory(s / L"d", ec));
    QUILL_CHECK(no_error(ec));
    s.write(L"file", "");
    QUILL_CHECK(!fs::create_directory(s / L"file", ec));
    QUILL_CHECK_EQUAL(ec, system_error(183));
    std::string const what =
        expect_filesystem_error([&] { (void)fs::create_directory(s / L"file"); }, 183, s / L"file");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with the name of the operation.
    QUILL_CHECK_EQUAL(what.rfind("quill::filesystem::create_directory: ", 0), 0u);
    // The tail is the path plus four characters: the colon, the space and two quotation marks.
    QUILL_CHECK_EQUAL(what.substr(what.size() - narrow(s / L"file").size() - 4),
                      ": \"" + narrow(s / L"file") + "\"");

    // The result is true because directories were made, although the last part, ".", names nothing
    // new.
    QUILL_CHECK(fs::create_directories(s / L"a/b/c/."));
    QUILL_CHECK(fs::is_directory(s / L"a/b/c"));
    QUILL_CHECK(!fs::create_directories(s / L"a/b", ec));
    QUILL_CHECK(no_error(ec));
    // An empty path is refused with a generic errc value, not with a system code.
    QUILL_CHECK(!fs::create_directories(L"", ec));
    QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::invalid_argument)));
    expect_filesystem_error([] { (void)fs::create_directories(L""); },
                            int(std::errc::invalid_argument), {}, {}, false);
    // The template's attributes go to the new directory.
    fs::create_directory(s / L"copy_of_d", s / L"d");
    QUILL_CHECK(fs::is_directory(s / L"copy_of_d"));
    fs::copy_directory(s / L"d", s / L"other");
    QUILL_CHECK(fs::is_directory(s / L"other"));
    // (Wine ignores a missing template, so the error shown is the target's.)
    expect_filesystem_error([&] { fs::copy_directory(s / L"d", s / L"other"); }, 183, s / L"d",
                            s / L"other");
}

QUILL_AUTO_TEST_CASE(copy_file_onto_an_existing_file_by_option) {
    s.write(L"src", "new");
    struct row {
        copy_options options;
        bool source_newer;
        bool copied;
        bool error;
    };
    // With none, the existing file is an error; with skip_existing, it is a quiet false. The
    // overwrite_existing row has an older source, which shows that this option ignores the times.
    // Only the two update_existing rows depend on them.
    row const rows[] = {
        {copy_options::none, true, false, true},
        {copy_options::skip_existing, true, false, false},
        {copy_options::overwrite_existing, false, true, false},
        {copy_options::update_existing, true, true, false},
        {copy_options::update_existing, false, false, false},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("options " << int(r.options) << ", source newer: " << r.source_newer) {
            // The target is written anew for each row because an earlier row may have replaced it.
            // The times must be set after this, since writing changes the time of last write.
            s.write(L"dst", "old");
            // The target is fixed at 1500000000, so a source at 2000000000 is newer and one at
            // 1000000000 is older. Fixed times keep the outcome independent of the clock and of
            // its resolution.
            fs::last_write_time(s / L"src", r.source_newer ? 2000000000 : 1000000000);
            fs::last_write_time(s / L"dst", 1500000000);
            error_code ec;
            QUILL_CHECK_EQUAL(fs::copy_file(s / L"src", s / L"dst", r.options, ec), r.copied);
            QUILL_CHECK_EQUAL(bool(ec), r.error);
            // Windows has two codes for a target that exists, 80 (file exists) and 183 (already
            // exists), and either one is accepted.
            if (r.error)
                QUILL_CHECK_MESSAGE(is_system_error(ec, 80) || is_system_error(ec, 183),
                                    "error " << ec << ", not 80 or 183");
            QUILL_CHECK_EQUAL(s.read(L"dst"), r.copied ? "new" : "old");
        }
    QUILL_CHECK(fs::copy_file(s / L"src", s / L"fresh"));
    QUILL_CHECK_EQUAL(s.read(L"fresh"), "new");
}

QUILL_AUTO_TEST_CASE(copy_of_files_and_directories) {
    fs::create_directories(s / L"src/sub");
    s.write(L"src/a", "a");
    s.write(L"src/sub/b", "b");
    // A file into a directory keeps its name.
    fs::create_directory(s / L"into");
    fs::copy(s / L"src/a", s / L"into");
    QUILL_CHECK_EQUAL(s.read(L"into/a"), "a");
    // A directory with no options: the first level, sub-directories empty.
    fs::copy(s / L"src", s / L"flat");
    QUILL_CHECK_EQUAL(names_of(fs::directory_iterator(s / L"flat")), "a sub ");
    QUILL_CHECK(fs::is_empty(s / L"flat/sub"));
    fs::copy(s / L"src", s / L"deep", copy_options::recursive);
    QUILL_CHECK_EQUAL(s.read(L"deep/sub/b"), "b");
    // With directories_only the tree is made without its files, so "sub" appears and "a" does not.
    fs::copy(s / L"src", s / L"dirs", copy_options::recursive | copy_options::directories_only);
    QUILL_CHECK(fs::is_directory(s / L"dirs/sub"));
    QUILL_CHECK(!fs::exists(s / L"dirs/a"));
    // Onto an existing file: the copy_file error with both paths.
    error_code ec;
    fs::copy(s / L"src/a", s / L"into/a", ec);
    QUILL_CHECK_MESSAGE(is_system_error(ec, 80) || is_system_error(ec, 183),
                        "error " << ec << ", not 80 or 183");
    // ec comes in holding the error of the copy above, so the check after this also shows that
    // skipping clears it.
    fs::copy(s / L"src/a", s / L"into/a", copy_options::skip_existing, ec);
    QUILL_CHECK(no_error(ec));
    expect_filesystem_error([&] { fs::copy(s / L"missing", s / L"x"); }, 2, s / L"missing",
                            s / L"x");
}

// Gives every path below root, relative to it and sorted, so that two listings can be compared as
// strings. It holds names only: a change to a file's content does not show in it.
std::string listing_of(fs::path const& root) {
    std::set<std::string> names;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
        names.insert(slashed(it->path().lexically_relative(root)));
    std::string s;
    for (auto const& n : names)
        s += n + " ";
    return s;
}

QUILL_AUTO_TEST_CASE(copy_of_a_directory_into_itself_is_refused_before_anything_is_made) {
    fs::create_directories(s / L"src/sub");
    s.write(L"src/a", std::string(1 << 20, 'a'));
    // This snapshot is compared after each refused copy. A copy that noticed the overlap only on
    // the way would leave new directories behind and change the listing.
    std::string const before = listing_of(s.root);
    struct row {
        wchar_t const* to;
        copy_options options;
    };
    // Below itself, itself, and below itself spelt with another case and dots.
    row const rows[] = {
        {L"src/sub", copy_options::recursive},
        {L"src/sub/deeper/still", copy_options::recursive},
        {L"src", copy_options::recursive},
        {L"SRC/new", copy_options::none},
        {L"src/sub/../new", copy_options::recursive | copy_options::overwrite_existing},
    };
    // Each target is tried through the error_code overload and the throwing one, and the tree is
    // compared after both, so neither may leave anything behind.
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("to " << narrow(r.to)) {
            error_code ec;
            fs::copy(s / L"src", s / r.to, r.options, ec);
            QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::invalid_argument)));
            expect_filesystem_error([&] { fs::copy(s / L"src", s / r.to, r.options); },
                                    int(std::errc::invalid_argument), s / L"src", s / r.to, false);
            QUILL_CHECK_EQUAL(listing_of(s.root), before);
        }
    // The current directory, into a destination of which nothing exists yet.
    fs::path const before_cwd = fs::current_path();
    // Both paths of the copy below are relative, so the overlap shows only once they are
    // completed: "." becomes the source directory and "new/deeper" a place below it.
    fs::current_path(s / L"src");
    error_code ec;
    fs::copy(L".", L"new/deeper", copy_options::recursive, ec);
    // The current directory belongs to the whole process. It goes back before the checks, so that
    // the removal of the scratch directory is not blocked.
    fs::current_path(before_cwd);
    QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::invalid_argument)));
    QUILL_CHECK_EQUAL(listing_of(s.root), before);
    // A sibling whose name starts alike is no part of the source.
    fs::copy(s / L"src", s / L"src2", copy_options::recursive);
    QUILL_CHECK_EQUAL(listing_of(s / L"src2"), "a sub ");
}

QUILL_AUTO_TEST_CASE(remove_and_remove_all) {
    fs::create_directories(s / L"top/sub");
    s.write(L"top/sub/one", "1");
    s.write(L"top/sub/two", "2");
    error_code ec;
    // Nothing to remove is not an error: the result is false and ec is clear. This differs from
    // the non-empty directory below, which gives false with error 145.
    QUILL_CHECK(!fs::remove(s / L"missing", ec));
    QUILL_CHECK(no_error(ec));
    QUILL_CHECK(!fs::remove(s / L"top", ec));
    QUILL_CHECK_EQUAL(ec, system_error(145));
    std::string const what =
        expect_filesystem_error([&] { (void)fs::remove(s / L"top"); }, 145, s / L"top");
    QUILL_CHECK_EQUAL(what.rfind("quill::filesystem::remove: ", 0), 0u);
    // The count includes the directories: top, sub, one and two make 4. A second call finds
    // nothing and returns 0 without throwing.
    QUILL_CHECK_EQUAL(fs::remove_all(s / L"top"), 4u);
    QUILL_CHECK(!fs::exists(s / L"top"));
    QUILL_CHECK_EQUAL(fs::remove_all(s / L"top"), 0u);
    s.write(L"f", "");
    QUILL_CHECK(fs::remove(s / L"f"));
    QUILL_CHECK(!fs::exists(s / L"f"));
}

QUILL_AUTO_TEST_CASE(a_symbolic_link_is_there_when_its_creation_succeeds) {
    // Wine reports success and makes no link: that is an error. Where the
    // system makes links (Windows with the privilege), the link is there.
    s.write(L"target", "t");
    fs::create_directory(s / L"dir");
    error_code ec;
    fs::create_symlink(s / L"target", s / L"link", ec);
    // Either outcome passes, as long as the report agrees with the disk: with an error nothing
    // stands at the link's name, and without one a link does.
    if (ec) {
        QUILL_CHECK_EQUAL(ec, system_error(50));
        QUILL_CHECK(!fs::exists(s / L"link"));
    } else {
        QUILL_CHECK(fs::is_symlink(s / L"link"));
    }
    fs::create_directory_symlink(s / L"dir", s / L"dir_link", ec);
    if (ec) {
        QUILL_CHECK_EQUAL(ec, system_error(50));
        QUILL_CHECK(!fs::exists(s / L"dir_link"));
    } else {
        QUILL_CHECK(fs::is_symlink(s / L"dir_link"));
    }
}

QUILL_AUTO_TEST_CASE(remove_of_a_device_name_removes_nothing_and_says_so) {
    // The names vary in case, extension and directory, because Windows reserves device names
    // regardless of case and has long recognised them in such forms too.
    for (fs::path const& device : {fs::path(L"NUL"), s / L"nul.txt", s / L"CON", fs::path(L"aux")})
        QUILL_TEST_CONTEXT("device " << narrow(device)) {
            error_code ec;
            // The false alone would look like a missing file, so the error is what tells the
            // caller that the name exists and was not removed.
            QUILL_CHECK(!fs::remove(device, ec));
            QUILL_CHECK_MESSAGE(ec, "no error for a device that cannot be removed");
            QUILL_CHECK_EQUAL(fs::remove_all(device, ec), 0u);
            QUILL_CHECK_MESSAGE(ec, "no error for a device that cannot be removed");
        }
    // The device still works.
    QUILL_CHECK(std::ofstream("NUL") << "gone");
}

QUILL_AUTO_TEST_CASE(a_read_only_file_cannot_be_removed_until_writable) {
    s.write(L"notes.txt", "x");
    fs::permissions(s / L"notes.txt", perms(0444));
    QUILL_CHECK_EQUAL(fs::status(s / L"notes.txt").permissions(), perms(0444));
    // Only read bits with add_bits: nothing happens.
    fs::permissions(s / L"notes.txt", perms(0444) | perms::add_bits);
    QUILL_CHECK_EQUAL(fs::status(s / L"notes.txt").permissions(), perms(0444));
    error_code ec;
    QUILL_CHECK(!fs::remove(s / L"notes.txt", ec));
    QUILL_CHECK_EQUAL(ec, system_error(5));
    // Adding a single write bit brings back 0666, not 0644: Windows has one read-only attribute
    // for the file, so the three write bits come and go together.
    fs::permissions(s / L"notes.txt", perms::owner_write | perms::add_bits);
    QUILL_CHECK_EQUAL(fs::status(s / L"notes.txt").permissions(), perms(0666));
    QUILL_CHECK(fs::remove(s / L"notes.txt"));
}

QUILL_AUTO_TEST_CASE(rename_moves_and_replaces) {
    s.write(L"a", "a");
    s.write(L"b", "b");
    // The target exists already and is replaced, without any option being needed.
    fs::rename(s / L"a", s / L"b");
    QUILL_CHECK_EQUAL(s.read(L"b"), "a");
    QUILL_CHECK(!fs::exists(s / L"a"));
    std::string const what =
        expect_filesystem_error([&] { fs::rename(s / L"a", s / L"c"); }, 2, s / L"a", s / L"c");
    QUILL_CHECK_EQUAL(what.rfind("quill::filesystem::rename: ", 0), 0u);
    // An operation with two paths ends its message with both, each in quotation marks and
    // separated by a comma.
    std::string const paths = ": \"" + narrow(s / L"a") + "\", \"" + narrow(s / L"c") + "\"";
    QUILL_CHECK_EQUAL(what.substr(what.size() - paths.size()), paths);
}

QUILL_AUTO_TEST_CASE(iteration_with_and_without_recursion) {
    fs::create_directories(s / L"a/b/c");
    s.write(L"a/b/c/f", "");
    fs::create_directory(s / L"empty");
    // With no entries to give, the iterator is at the end as soon as it is constructed.
    QUILL_CHECK(fs::directory_iterator(s / L"empty") == fs::directory_iterator());
    QUILL_CHECK_EQUAL(names_of(fs::directory_iterator(s.root)), "a empty ");
    error_code ec;
    fs::directory_iterator missing(s / L"missing", ec);
    // Listing a missing directory gives 3 (path not found), whereas status of the same path gives
    // 2.
    QUILL_CHECK_EQUAL(ec, system_error(3));
    expect_filesystem_error([&] { fs::directory_iterator it(s / L"missing"); }, 3, s / L"missing");

    std::string walk;
    // The tree is a single chain, so the order of the walk is fixed and needs no sorting. Depth
    // counts from 0 for the direct entries of the starting directory.
    for (fs::recursive_directory_iterator it(s / L"a"), end; it != end; ++it)
        walk += narrow(it->path().lexically_relative(s / L"a").generic_path()) + "@" +
                std::to_string(it.depth()) + " ";
    QUILL_CHECK_EQUAL(walk, "b@0 b/c@1 b/c/f@2 ");

    fs::recursive_directory_iterator it(s / L"a");
    ++it;
    ++it; // b/c/f
    QUILL_CHECK_EQUAL(it.depth(), 2);
    // pop leaves the current directory and goes on with the next entry above. Neither b/c nor b
    // has a sibling here, so it climbs from depth 2 straight to the end.
    it.pop();
    QUILL_CHECK(it == fs::recursive_directory_iterator());
}

QUILL_AUTO_TEST_CASE(current_path_and_path_resolution) {
    fs::create_directories(s / L"a/b");
    fs::path const before = fs::current_path();
    fs::current_path(s / L"a");
    // The system may spell the directory differently from the scratch path, so files are compared
    // rather than texts.
    QUILL_CHECK(fs::equivalent(fs::current_path(), s / L"a"));
    QUILL_CHECK(fs::equivalent(fs::system_complete(L"b"), s / L"a/b"));
    QUILL_CHECK(fs::equivalent(fs::absolute(L"b"), s / L"a/b"));
    QUILL_CHECK(fs::system_complete(L"b").is_absolute());
    // Besides freeing the scratch directory for removal, this has to come before the later cases,
    // which share the process's current directory.
    fs::current_path(before);
    expect_filesystem_error([&] { fs::current_path(s / L"missing"); }, 2, s / L"missing");

    fs::path const canon = fs::canonical(s / L"a/./b/../b");
    QUILL_CHECK(fs::equivalent(canon, s / L"a/b"));
    QUILL_CHECK_EQUAL(canon.native().find(L".."), std::wstring::npos);
    error_code ec;
    // canonical needs the whole path to exist and returns an empty path otherwise.
    // weakly_canonical, below, resolves the part that exists and keeps the rest, here "missing/x",
    // as given.
    QUILL_CHECK(fs::canonical(s / L"a/missing", ec).empty());
    QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::no_such_file_or_directory)));
    fs::path const weak = fs::weakly_canonical(s / L"a/missing/x");
    QUILL_CHECK_EQUAL(slashed(weak.filename()), "x");
    QUILL_CHECK_EQUAL(slashed(weak.parent_path().filename()), "missing");
    QUILL_CHECK_EQUAL(slashed(fs::relative(s / L"a/b", s / L"a")), "b");
}

QUILL_AUTO_TEST_CASE(a_path_holding_a_nul_touches_nothing) {
    s.write(L"k", "keep");
    s.write(L"src", "other");
    fs::create_directories(s / L"t/sub");
    // Up to the NUL the texts name k and t.
    fs::path const file(s.root.native() + std::wstring(L"\\k\0.bak", 7));
    // The explicit count, here and for the file above, carries the text past the NUL into the
    // string. Without it the string would end at the NUL and name t or k itself.
    fs::path const dir(s.root.native() + std::wstring(L"\\t\0x", 5));
    error_code ec;
    QUILL_CHECK(!fs::remove(file, ec));
    QUILL_CHECK_EQUAL(ec, system_error(123));
    // If the name were cut at the NUL, this copy would overwrite k with "other"; the content check
    // below would notice.
    QUILL_CHECK(!fs::copy_file(s / L"src", file, copy_options::overwrite_existing, ec));
    QUILL_CHECK_EQUAL(ec, system_error(123));
    QUILL_CHECK_EQUAL(s.read(L"k"), "keep");
    // A failed construction leaves an end iterator, so a loop over it does nothing even when the
    // caller ignores ec.
    QUILL_CHECK(fs::directory_iterator(dir, ec) == fs::directory_iterator());
    QUILL_CHECK_EQUAL(ec, system_error(123));
    QUILL_CHECK(fs::recursive_directory_iterator(dir, ec) == fs::recursive_directory_iterator());
    QUILL_CHECK_EQUAL(ec, system_error(123));
    QUILL_CHECK_EQUAL(fs::remove_all(dir, ec), 0u);
    QUILL_CHECK_EQUAL(ec, system_error(123));
    expect_filesystem_error([&] { fs::remove_all(dir); }, 123, dir);
    QUILL_CHECK(fs::is_directory(s / L"t/sub"));
}

QUILL_AUTO_TEST_CASE(entries_answer_sizes_and_times_from_the_listing) {
    s.write(L"empty", "");
    s.write(L"five", "12345");
    s.write(L"big", std::string(100000, 'b'));
    fs::last_write_time(s / L"five", 1000000000);
    fs::create_directory(s / L"dir");
    std::size_t files = 0;
    for (fs::directory_entry const& e : fs::directory_iterator(s.root))
        QUILL_TEST_CONTEXT("entry " << narrow(e.path())) {
            // What the entry holds from the listing must agree with a fresh query for the same
            // path while nothing has changed.
            QUILL_CHECK_EQUAL(e.last_write_time(), fs::last_write_time(e.path()));
            if (e.is_directory()) {
                error_code ec;
                QUILL_CHECK_EQUAL(e.file_size(ec), ~std::uintmax_t{0});
                QUILL_CHECK_EQUAL(ec, system_error(50));
                continue;
            }
            ++files;
            QUILL_CHECK_EQUAL(e.file_size(), fs::file_size(e.path()));
        }
    // This guards against a loop that passes because it visited too little: empty, five and big
    // must all have been seen.
    QUILL_CHECK_EQUAL(files, 3u);

    fs::directory_iterator it(s.root);
    // The loop has no test for the end, so it relies on "five" being in the directory.
    while (it->path().filename() != fs::path(L"five"))
        ++it;
    // The copy is independent of the iterator and keeps the values from the listing. The file then
    // grows from 5 to 7 bytes, and the entry goes on answering 5 until refresh is called.
    fs::directory_entry entry = *it;
    QUILL_CHECK_EQUAL(entry.file_size(), 5u);
    QUILL_CHECK_EQUAL(entry.last_write_time(), 1000000000);
    s.write(L"five", "1234567");
    fs::last_write_time(s / L"five", 1100000000);
    QUILL_CHECK_EQUAL(entry.file_size(), 5u); // as listed
    entry.refresh();
    QUILL_CHECK_EQUAL(entry.file_size(), 7u);
    QUILL_CHECK_EQUAL(entry.last_write_time(), 1100000000);
    fs::remove(s / L"five");
    error_code ec;
    entry.refresh(ec);
    QUILL_CHECK(!entry.exists());
}

QUILL_AUTO_TEST_CASE(edge_cases_of_the_windows_rules) {
    fs::path const before = fs::current_path();
    fs::current_path(s.root);
    // Starting with an error in ec makes the next check meaningful: the call has to clear it, not
    // merely leave it alone.
    error_code ec = system_error(5);
    QUILL_CHECK(!fs::create_directories(L".", ec));
    QUILL_CHECK(no_error(ec));
    QUILL_CHECK(!fs::create_directories(L"..", ec));
    QUILL_CHECK(no_error(ec));
    fs::current_path(before);

    // 1601-01-01 is FILETIME 0, which the system takes as "leave unchanged".
    s.write(L"f", "");
    fs::last_write_time(s / L"f", 1000000000);
    // 1601-01-01 lies 134774 days before 1970, and 134774 * 86400 = 11644473600. The call must
    // fail with 87 (invalid parameter); passing the 0 on would report success and change nothing.
    fs::last_write_time(s / L"f", -11644473600, ec);
    QUILL_CHECK_EQUAL(ec, system_error(87));
    QUILL_CHECK_EQUAL(fs::last_write_time(s / L"f"), 1000000000);

    // The long-path prefix stays as written.
    fs::create_directories(s / L"a/b");
    fs::path const prefixed(L"\\\\?\\" + s.root.native());
    // The parts are joined one by one so that the separators are backslashes: after this prefix
    // Windows does not convert forward slashes.
    fs::path const canon = fs::canonical(prefixed / L"a" / L"b");
    QUILL_CHECK_EQUAL(narrow(canon).rfind("\\\\?\\", 0), 0u);
    QUILL_CHECK(fs::equivalent(canon, s / L"a/b"));
    fs::path const weak = fs::weakly_canonical(prefixed / L"a" / L"missing");
    QUILL_CHECK_EQUAL(narrow(weak).rfind("\\\\?\\", 0), 0u);
    QUILL_CHECK_EQUAL(narrow(weak.filename()), "missing");
}

// Every entry is the listed directory joined with its name, also after a
// long-path prefix or a bare drive; trees copy and go away by those names.
QUILL_AUTO_TEST_CASE(entries_under_a_long_path_prefix_or_a_bare_drive) {
    s.write(L"a", "");
    s.write(L"b", "");
    fs::create_directory(s / L"d");
    s.write(L"d/f", "");
    s.write(L"d/g", "");
    fs::path const before = fs::current_path();
    // A bare drive such as "C:" means the current directory of that drive, so the third row lists
    // the scratch directory only while this is set.
    fs::current_path(s.root);
    std::wstring const prefixed = L"\\\\?\\" + s.root.native();
    std::wstring const drive = s.root.native().substr(0, 2);
    struct row {
        std::wstring p;
        std::wstring joined; // what each name is joined to
    };
    // A separator is added only where it is missing, so the second row gets no double backslash.
    // After a bare drive none may be added: "C:a" is relative to the drive's current directory,
    // while "C:\a" would lie in its root.
    row const rows[] = {
        {prefixed, prefixed + L"\\"}, {prefixed + L"\\", prefixed + L"\\"}, {drive, drive}};
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("path " << narrow(r.p)) {
            std::set<std::wstring> entries;
            for (fs::directory_iterator it(r.p), end; it != end; ++it)
                entries.insert(it->path().native());
            std::set<std::wstring> const expected = {r.joined + L"a", r.joined + L"b",
                                                     r.joined + L"d"};
            QUILL_CHECK(entries == expected);
        }
    fs::current_path(before);
    fs::copy(prefixed + L"\\d", prefixed + L"\\e", copy_options::recursive);
    QUILL_CHECK(fs::exists(s / L"e/f") && fs::exists(s / L"e/g"));
    // The three removed are the directory e and its files f and g.
    QUILL_CHECK_EQUAL(fs::remove_all(prefixed + L"\\e"), 3u);
    QUILL_CHECK(!fs::exists(s / L"e"));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(drives)

// The test runs on drive Z: (Wine's view of /) and uses C:, whose current
// directory is its root. The name on C: that Z:'s current directory would
// give, C:\tmp\<scratch>\victim.txt, is made too and must survive.
QUILL_AUTO_TEST_CASE(a_drive_relative_name_names_the_file_of_its_own_drive) {
    if (!fs::is_directory(L"Z:\\tmp") || !fs::is_directory(L"C:\\")) {
        QUILL_TEST_MESSAGE("no drives Z: and C: here (Wine has both): nothing to compare");
        return;
    }
    fs::path const before = fs::current_path();
    fs::path const here = fs::path(L"Z:\\tmp") / fs::unique_path(L"quill-drive-%%%%-%%%%");
    fs::create_directory(here);
    fs::current_path(here);
    fs::path const name = fs::unique_path(L"quill-victim-%%%%-%%%%.txt");
    // Appending with += adds no separator. Using / or writing "C:\" would make the name absolute
    // and miss the case under test.
    fs::path const drive_relative = fs::path(L"C:") += name;
    fs::path const own = fs::system_complete(drive_relative);
    // This is where a wrong completion would land: the directory part of Z:'s current directory
    // put onto drive C:.
    fs::path const grafted = fs::path(L"C:\\") / here.relative_path();
    QUILL_TEST_INFO("own " << narrow(own) << ", grafted " << narrow(grafted));
    // Remembered before the directories are made, so that the cleanup deletes the whole of C:\tmp
    // only if this case created it.
    bool const c_tmp_existed = fs::exists(L"C:\\tmp");
    fs::create_directories(grafted);
    // The two contents differ in length, 5 and 10 bytes, so a size is enough to tell which file
    // was reached. Each temporary stream closes at the end of its statement, before the sizes are
    // read.
    std::ofstream(own.string()) << "named";
    std::ofstream((grafted / name).string()) << "other file";

    QUILL_CHECK_EQUAL(fs::file_size(drive_relative), 5u);
    QUILL_CHECK_EQUAL(narrow(fs::absolute(drive_relative)), narrow(own));
    QUILL_CHECK(fs::equivalent(fs::weakly_canonical(drive_relative), own));
    QUILL_CHECK_EQUAL(narrow(fs::relative(drive_relative, own.root_path())),
                      narrow(own.relative_path()));
    // The path that canonical returns is used to delete, so a wrong one would remove the other
    // file; the two checks below look at both.
    QUILL_CHECK(fs::remove(fs::canonical(drive_relative)));
    QUILL_CHECK(!fs::exists(own));
    QUILL_CHECK_EQUAL(fs::file_size(grafted / name), 10u);

    fs::current_path(before);
    error_code ec;
    // Normally the file is gone by now. This removes it if a check above failed, and the error for
    // a missing file is ignored.
    fs::remove(own, ec);
    fs::remove_all(c_tmp_existed ? grafted : fs::path(L"C:\\tmp"), ec);
    fs::remove_all(here, ec);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(unique_names)

QUILL_AUTO_TEST_CASE(temporary_directory_and_unique_names) {
    fs::path const tmp = fs::temp_directory_path();
    QUILL_TEST_INFO("temporary directory " << narrow(tmp));
    QUILL_CHECK(fs::is_directory(tmp));
    std::set<std::wstring> names;
    for (int i = 0; i < 20; ++i) {
        fs::path const p = fs::unique_path(L"%%%%-%%%%");
        QUILL_TEST_INFO("name " << narrow(p));
        // Eight placeholders and the dash make 9 characters; characters other than % stay as they
        // are.
        QUILL_CHECK_EQUAL(p.native().size(), 9u);
        names.insert(p.native());
    }
    // The set drops duplicates, so a size of 20 means that no name came up twice.
    QUILL_CHECK_EQUAL(names.size(), 20u);
}

QUILL_AUTO_TEST_CASE(a_relative_temporary_directory_is_made_absolute) {
    // What is kept is the directory the library found, not the text of the variable TMP, and that
    // path is what TMP is set to afterwards.
    std::wstring const before = fs::temp_directory_path().native();
    QUILL_CHECK(_wputenv_s(L"TMP", L".") == 0);
    fs::path const tmp = fs::temp_directory_path();
    // TMP goes back before anything is checked, since later calls in this process would otherwise
    // take the current directory as the temporary one.
    QUILL_CHECK(_wputenv_s(L"TMP", before.c_str()) == 0);
    QUILL_TEST_INFO("temporary directory " << narrow(tmp));
    QUILL_CHECK(tmp.is_absolute());
    QUILL_CHECK(fs::equivalent(tmp, fs::current_path()));
}

QUILL_AUTO_TEST_SUITE_END()
