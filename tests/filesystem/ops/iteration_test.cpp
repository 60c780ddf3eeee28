// Directory iteration on a file system in memory: links and junctions in a
// walk (Wine creates none), listing failures, unreadable directories and the
// recovery rules. Iteration of real directories is in real_files_test.cpp.
#define QUILL_TEST_MODULE filesystem_ops_iteration
#include <quill/test/unit_test.hpp>

#include "checks.hpp"
#include "memory_platform.hpp"

#include <string>
#include <vector>

using namespace fs_test;
using fs::directory_options;
using fs::file_type;

namespace {

// Members are built in the order they are declared and destroyed in reverse, so `scope`, which
// refers to `fake`, has to come second: it is gone before the platform it was given.
struct tree {
    memory_platform fake;
    platform_scope scope{fake};

    // c:\a\b\c\f, c:\a\b\g, c:\a\h, with links beside them.
    tree() {
        fake.add_directory(L"c:\\a");
        fake.add_directory(L"c:\\a\\b");
        fake.add_directory(L"c:\\a\\b\\c");
        fake.add_file(L"c:\\a\\b\\c\\f");
        fake.add_file(L"c:\\a\\b\\g");
        fake.add_file(L"c:\\a\\h");
        // Lies outside c:\a, so links can lead to it and its file `o` turns up in a walk only if a
        // link was followed.
        fake.add_directory(L"c:\\other");
        fake.add_file(L"c:\\other\\o");
    }
};

// "name@depth" for each entry of a walk.
std::string walk(fs::recursive_directory_iterator it) {
    // Entries of the starting directory have depth 0. Each entry is followed by a space, so the
    // expected strings end in one too.
    std::string s;
    for (; it != fs::recursive_directory_iterator(); ++it)
        s += narrow(it->path()) + "@" + std::to_string(it.depth()) + " ";
    return s;
}

} // namespace

QUILL_FIXTURE_TEST_SUITE(listing, tree)

QUILL_AUTO_TEST_CASE(a_listing_yields_entries_with_their_types_and_no_dots) {
    std::string names;
    for (fs::directory_entry const& e : fs::directory_iterator(L"c:\\a"))
        names += narrow(e.path()) + (e.is_directory() ? "/ " : " ");
    // The listing in memory yields `b` before `h`, and the exact comparison also shows that `.`
    // and `..` were dropped.
    QUILL_CHECK_EQUAL(names, "c:\\a\\b/ c:\\a\\h ");
    // The search handle is closed at the end, not when the iterator goes.
    fs::directory_iterator it(L"c:\\a");
    // The two steps go from `b` to `h` and from `h` to the end. `it` is still alive when the
    // handles are counted, so the handle can't have been closed by its destructor.
    ++it;
    ++it;
    QUILL_CHECK(it == fs::directory_iterator());
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(the_search_pattern_follows_the_path_end) {
    struct row {
        wchar_t const* p;
        char const* first;
    };
    // `c:` without a separator means the current directory of that drive. With this setting it
    // lists c:\a, and its first entry is `c:b`, with no separator put in.
    fake.current_directory = L"c:\\a";
    row const rows[] = {
        {L"c:\\a", "c:\\a\\b"}, {L"c:\\a\\", "c:\\a\\b"}, {L"c:/a/", "c:/a\\b"}, {L"c:", "c:b"}};
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("path " << narrow(r.p)) {
            fs::directory_iterator it(r.p);
            QUILL_CHECK(it != fs::directory_iterator());
            QUILL_CHECK_EQUAL(narrow(it->path()), r.first);
        }
}

// Each entry is the listed directory joined with the listed name, whatever
// the root: never the previous entry with its name cut off, which after a
// bare drive or a long-path prefix would take more than the name.
QUILL_AUTO_TEST_CASE(entries_join_the_listed_directory_and_name_for_every_root) {
    struct row {
        wchar_t const* p;
        char const* entries;   // a listing of c:\a
        char const* directory; // what a listing error names
    };
    fake.current_directory = L"c:\\a";
    fake.roots = {{L"\\\\?\\UNC\\srv\\share", L"c:\\a"},
                  {L"\\\\srv\\share", L"c:\\a"},
                  {L"\\\\.\\", L"c:\\a"},
                  {L"1:", L"c:\\a"},
                  {L"//", L"c:\\a"}};
    row const rows[] = {
        {L"c:\\a", "c:\\a\\b c:\\a\\h", "c:\\a"},
        {L"c:/a/", "c:/a\\b c:/a\\h", "c:/a"},
        {L"c:\\a\\\\", "c:\\a\\b c:\\a\\h", "c:\\a"},
        {L"c:", "c:b c:h", "c:"},
        {L"c:\\", "c:\\a c:\\other", "c:\\"},
        {L"\\\\?\\c:", "\\\\?\\c:b \\\\?\\c:h", "\\\\?\\c:"},
        {L"\\\\?\\c:\\a\\", "\\\\?\\c:\\a\\b \\\\?\\c:\\a\\h", "\\\\?\\c:\\a"},
        {L"\\\\?\\UNC\\srv\\share", "\\\\?\\UNC\\srv\\share\\b \\\\?\\UNC\\srv\\share\\h",
         "\\\\?\\UNC\\srv\\share"},
        {L"\\\\srv\\share\\", "\\\\srv\\share\\b \\\\srv\\share\\h", "\\\\srv\\share"},
        {L"\\\\.\\", "\\\\.\\b \\\\.\\h", "\\\\.\\"},
        {L"//", "//b //h", "//"},
        // Not a drive: the separator after the colon stays.
        {L"1:/", "1:/b 1:/h", "1:/"},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("path " << narrow(r.p)) {
            fake.fail_every("none", 0);
            std::string entries;
            fs::directory_iterator it(r.p);
            // The separator on its own: g++ 12 at -O3 takes " " + std::string
            // for an overlapping copy (a false -Wrestrict).
            for (int n = 0; n < 2 && it != fs::directory_iterator(); ++n, ++it) {
                if (n != 0)
                    entries += ' ';
                entries += narrow(it->path());
            }
            QUILL_CHECK_EQUAL(entries, r.entries);
            // The listing fails past its first entry (".").
            fake.fail_every("FindNextFileW", errors::disk_full);
            expect_filesystem_error([&] { fs::directory_iterator again(r.p); }, 112,
                                    fs::path(r.directory));
        }
}

QUILL_AUTO_TEST_CASE(entries_known_from_the_listing_need_no_call) {
    // The directory now holds a plain directory, a plain file and a link. Only the link can't be
    // answered from the listing, because is_directory() is about its target.
    fake.add_symlink(L"c:\\a\\link", L"c:\\other", true);
    std::size_t queried = 0;
    for (fs::directory_iterator it(L"c:\\a"); it != fs::directory_iterator(); ++it) {
        std::size_t const before = fake.call_count();
        (void)it->is_directory();
        (void)it->is_regular_file();
        (void)it->is_symlink();
        // Adds 1 for an entry whose three questions led to at least one platform call, however
        // many calls that took.
        queried += fake.call_count() != before;
        // The same entry is both: is_directory() follows the link to c:\other, while is_symlink()
        // looks at the link itself.
        if (it->path().filename() == fs::path(L"link")) {
            QUILL_CHECK(it->is_directory());
            QUILL_CHECK(it->is_symlink());
        }
    }
    // Only the reparse point was looked up.
    QUILL_CHECK_EQUAL(queried, 1u);
}

QUILL_AUTO_TEST_CASE(construction_errors) {
    error_code ec;
    fs::directory_iterator empty_path(L"", ec);
    // An empty path is reported as error 3, just like a missing directory, and the iterator is
    // left at the end.
    QUILL_CHECK_EQUAL(ec, system_error(3));
    QUILL_CHECK(empty_path == fs::directory_iterator());
    expect_filesystem_error([] { fs::directory_iterator it(L"c:\\missing"); }, 3, L"c:\\missing");
    // `c:\a\h` exists but is a file, which gives error 267 and not 3.
    std::string const what =
        expect_filesystem_error([] { fs::directory_iterator it(L"c:\\a\\h"); }, 267, L"c:\\a\\h");
    // rfind() with position 0 can only match at the very start, so this tests for the prefix
    // without searching the rest of the message.
    QUILL_CHECK_EQUAL(what.rfind("quill::filesystem::directory_iterator::construct: ", 0), 0u);
}

QUILL_AUTO_TEST_CASE(an_unreadable_directory_is_empty_only_when_asked) {
    fake.fail_every("FindFirstFileW", errors::access_denied);
    error_code ec;
    fs::directory_iterator denied(L"c:\\a", ec);
    QUILL_CHECK_EQUAL(ec, system_error(5));
    // `ec` still holds 5 from the attempt before, so the check that follows also shows that the
    // skipped directory clears the code.
    fs::directory_iterator skipped(L"c:\\a", directory_options::skip_permission_denied, ec);
    QUILL_CHECK(no_error(ec));
    QUILL_CHECK(skipped == fs::directory_iterator());
    // Sharing violations count as permission problems too.
    fake.fail_every("FindFirstFileW", 32);
    fs::directory_iterator shared(L"c:\\a", directory_options::skip_permission_denied, ec);
    QUILL_CHECK(no_error(ec));
}

QUILL_AUTO_TEST_CASE(a_listing_error_ends_the_iterator_and_names_the_directory) {
    // Construction comes before the failure is set, because skipping the dot entries already needs
    // FindNextFileW.
    fs::directory_iterator it(L"c:\\a");
    fs::directory_iterator copy = it;
    fake.fail_every("FindNextFileW", errors::disk_full);
    error_code ec;
    it.increment(ec);
    QUILL_CHECK_EQUAL(ec, system_error(112));
    QUILL_CHECK(it == fs::directory_iterator());
    // Copies share the state.
    QUILL_CHECK(copy == fs::directory_iterator());
    // Both iterators still exist, so it is the error itself that closed the shared search handle.
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
    // Lets `again` be constructed; the failure is then switched back on for its increment alone.
    fake.fail_every("none", 0);
    fs::directory_iterator again(L"c:\\a");
    fake.fail_every("FindNextFileW", errors::disk_full);
    std::string const what = expect_filesystem_error([&] { ++again; }, 112, L"c:\\a");
    // The message names the operation that failed, which here is the increment and not the
    // construction.
    QUILL_CHECK_EQUAL(what.rfind("quill::filesystem::directory_iterator::operator++: ", 0), 0u);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(recursive_walks, tree)

QUILL_AUTO_TEST_CASE(a_walk_is_depth_first_with_depths) {
    // A directory comes before its contents, and the walk returns to the remaining siblings
    // afterwards: `c` at depth 1, its file `f` at 2, then `g` at 1 again.
    QUILL_CHECK_EQUAL(walk(fs::recursive_directory_iterator(L"c:\\a")),
                      "c:\\a\\b@0 c:\\a\\b\\c@1 c:\\a\\b\\c\\f@2 c:\\a\\b\\g@1 c:\\a\\h@0 ");
    error_code ec;
    fs::recursive_directory_iterator none(L"c:\\missing", ec);
    QUILL_CHECK_EQUAL(ec, system_error(3));
    QUILL_CHECK(none == fs::recursive_directory_iterator());
}

QUILL_AUTO_TEST_CASE(links_are_entered_only_when_asked) {
    fake.add_symlink(L"c:\\a\\h_link", L"c:\\other", true);
    fake.add_junction(L"c:\\a\\j", L"c:\\other");
    fake.add_directory(L"c:\\x");
    fake.add_symlink(L"c:\\x\\dir_link", L"c:\\other", true);
    fake.add_junction(L"c:\\x\\junction", L"c:\\other");
    // Without the option both kinds of link are listed as entries, but nothing below them is.
    QUILL_CHECK_EQUAL(walk(fs::recursive_directory_iterator(L"c:\\x")),
                      "c:\\x\\dir_link@0 c:\\x\\junction@0 ");
    // What lies behind a link is named through the link, `c:\x\dir_link\o` and not `c:\other\o`,
    // and it is one level deeper than the link.
    QUILL_CHECK_EQUAL(
        walk(fs::recursive_directory_iterator(L"c:\\x",
                                              directory_options::follow_directory_symlink)),
        "c:\\x\\dir_link@0 c:\\x\\dir_link\\o@1 c:\\x\\junction@0 c:\\x\\junction\\o@1 ");
}

QUILL_AUTO_TEST_CASE(dangling_links_are_passed_over_with_both_options) {
    fake.add_directory(L"c:\\x");
    fake.add_symlink(L"c:\\x\\dangling", L"c:\\nothing", true);
    fake.add_file(L"c:\\x\\z");
    // The dangling link is still listed at depth 0. Passing over it means only that the attempt to
    // enter it is no error, so the walk goes on to `z`.
    directory_options const both =
        directory_options::follow_directory_symlink | directory_options::skip_dangling_symlinks;
    QUILL_CHECK_EQUAL(walk(fs::recursive_directory_iterator(L"c:\\x", both)),
                      "c:\\x\\dangling@0 c:\\x\\z@0 ");
    // Following alone: the missing target is an error, without a path.
    fs::recursive_directory_iterator it(L"c:\\x", directory_options::follow_directory_symlink);
    // Construction succeeds because it only lists c:\x. The first increment tries to enter
    // `dangling`, fails with error 2 and leaves the iterator at the end.
    std::string const what = expect_filesystem_error([&] { ++it; }, 2);
    QUILL_CHECK_EQUAL(what.rfind("filesystem::recursive_directory_iterator increment error: ", 0),
                      0u);
    QUILL_CHECK(it == fs::recursive_directory_iterator());
}

QUILL_AUTO_TEST_CASE(disable_recursion_pending_skips_one_directory) {
    fs::recursive_directory_iterator it(L"c:\\a");
    std::string s;
    for (; it != fs::recursive_directory_iterator(); ++it) {
        s += narrow(it->path().filename()) + " ";
        if (it->path().filename() == fs::path(L"c")) {
            // Called while the walk stands on `c`: the directory itself has been listed already,
            // and its file `f` is what is missing from the result.
            it.disable_recursion_pending();
            QUILL_CHECK(!it.recursion_pending());
        }
    }
    QUILL_CHECK_EQUAL(s, "b c g h ");
}

QUILL_AUTO_TEST_CASE(pop_leaves_the_current_directory) {
    fs::recursive_directory_iterator it(L"c:\\a");
    ++it; // c:\a\b\c
    ++it; // c:\a\b\c\f
    QUILL_CHECK_EQUAL(it.depth(), 2);
    // Leaves `c` and moves on to the next entry of `b`, so a single pop also advances. The same
    // happens one level up, and popping the outermost level ends the walk.
    it.pop();
    QUILL_CHECK_EQUAL(narrow(it->path()), "c:\\a\\b\\g");
    QUILL_CHECK_EQUAL(it.depth(), 1);
    it.pop();
    QUILL_CHECK_EQUAL(narrow(it->path()), "c:\\a\\h");
    it.pop();
    QUILL_CHECK(it == fs::recursive_directory_iterator());
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(pop_on_error_abandons_the_level_of_the_error) {
    // A sibling after `c`. If the walk merely skipped the directory it can't open, `c2` would come
    // next; the result shows that all of c:\a\b is given up.
    fake.add_directory(L"c:\\a\\b\\c2");
    fake.add_file(L"c:\\a\\b\\c2\\f2");
    // Without the option the walk ends at the first error.
    fs::recursive_directory_iterator plain(L"c:\\a");
    ++plain; // c:\a\b\c
    fake.fail_every("FindFirstFileW", errors::access_denied);
    error_code ec;
    // The iterator stands on `c`, so this increment is the one that tries to open it.
    plain.increment(ec);
    QUILL_CHECK_EQUAL(ec, system_error(5));
    QUILL_CHECK(plain == fs::recursive_directory_iterator());

    // With it, c cannot be opened, so the walk leaves c:\a\b, where the
    // error happened, and goes on in c:\a.
    fake.fail_every("none", 0);
    fs::recursive_directory_iterator popping(L"c:\\a", directory_options::pop_on_error);
    ++popping;
    fake.fail_every("FindFirstFileW", errors::access_denied);
    // The increment reports error 5 and yet leaves a usable iterator on `h`. With pop_on_error a
    // set code doesn't mean that the walk is over.
    popping.increment(ec);
    QUILL_CHECK_EQUAL(ec, system_error(5));
    QUILL_CHECK(popping != fs::recursive_directory_iterator());
    QUILL_CHECK_EQUAL(narrow(popping->path()), "c:\\a\\h");
    QUILL_CHECK_EQUAL(popping.depth(), 0);

    // A listing that fails inside a level ends that level the same way.
    fake.fail_every("none", 0);
    fs::recursive_directory_iterator next(L"c:\\a", directory_options::pop_on_error);
    ++next; // c:\a\b\c
    ++next; // c:\a\b\c\f
    fake.fail_every("FindNextFileW", errors::access_denied);
    // `f` is a file, so the walk asks for the next entry of `c` and fails. It then pops to `b` and
    // to `a`, where the same call fails too, until no level is left.
    next.increment(ec);
    QUILL_CHECK_EQUAL(ec, system_error(5));
    // Every level fails to advance: the walk ends.
    QUILL_CHECK(next == fs::recursive_directory_iterator());
    // `popping` still stands on `h` and holds the search of c:\a open. Assigning end iterators
    // releases what is left, so the count below can be zero.
    popping = fs::recursive_directory_iterator();
    plain = fs::recursive_directory_iterator();
    next = fs::recursive_directory_iterator();
    QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
}

QUILL_AUTO_TEST_CASE(end_iterators_stay_at_the_end) {
    fs::directory_iterator end;
    // Starts with an error in it, so the check after the increment shows that the code was really
    // cleared and not just left alone.
    error_code ec(5, quill::system::system_category());
    end.increment(ec);
    QUILL_CHECK(no_error(ec));
    QUILL_CHECK(end == fs::directory_iterator());
    fs::recursive_directory_iterator rend;
    rend.increment(ec);
    rend.pop(ec);
    rend.disable_recursion_pending();
    QUILL_CHECK(no_error(ec));
    QUILL_CHECK(rend == fs::recursive_directory_iterator());
    // -1 is one less than the depth of the outermost level, so the end can't be confused with an
    // entry of the starting directory.
    QUILL_CHECK_EQUAL(rend.depth(), -1);
    // Copies share one walk.
    fs::recursive_directory_iterator walk(L"c:\\a");
    // Only `walk` is advanced, yet `copy` moves from `b` to `c` with it. In this test the variable
    // hides the function walk() above.
    fs::recursive_directory_iterator copy = walk;
    ++walk;
    QUILL_CHECK_EQUAL(narrow(copy->path()), "c:\\a\\b\\c");
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(entry_sizes_and_times, tree)

namespace {
// 1970-01-01 00:00:00 plus `seconds`, as a FILETIME.
constexpr std::uint64_t filetime(std::uint64_t seconds) {
    // A FILETIME counts steps of 100 nanoseconds from 1601, 10000000 to a second; the constant is
    // the distance to 1970. For 1000 seconds the result is 116444746000000000.
    return 116444736000000000ULL + seconds * 10000000ULL;
}
} // namespace

QUILL_AUTO_TEST_CASE(sizes_and_times_come_from_the_listing) {
    fake.find(L"c:\\a\\h")->content = "twelve bytes";
    fake.find(L"c:\\a\\h")->write_time = filetime(1000);
    fake.find(L"c:\\a\\b")->write_time = filetime(2000);
    // The target's size and time both differ from what the link itself has, so the row for `link`
    // can tell which of the two an answer came from.
    fake.add_file(L"c:\\other\\big", std::string(70000, 'x')).write_time = filetime(3000);
    fake.add_symlink(L"c:\\a\\link", L"c:\\other\\big", false);
    struct row {
        wchar_t const* name;
        std::uintmax_t size; // all ones: error 50, a directory has none
        std::time_t time;
        bool from_listing; // both answered without a call
    };
    row const rows[] = {
        {L"h", 12, 1000, true},
        {L"b", ~std::uintmax_t{0}, 2000, false},
        // A link's entry answers as the queries by path do: the size is the
        // link's own attribute data, the time that of the target.
        {L"link", 0, 3000, false},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("entry " << narrow(r.name)) {
            fs::directory_iterator it(L"c:\\a");
            // Relies on every row's name being in the listing, as there is no test for the end.
            while (it->path().filename() != fs::path(r.name))
                ++it;
            std::size_t const before = fake.calls().size();
            error_code ec;
            QUILL_CHECK_EQUAL(it->file_size(ec), r.size);
            QUILL_CHECK_EQUAL(ec, r.size == ~std::uintmax_t{0} ? system_error(50) : error_code());
            QUILL_CHECK_EQUAL(it->last_write_time(ec), r.time);
            QUILL_CHECK(no_error(ec));
            // The count is taken before the size and the time are asked for, so `from_listing` is
            // true only if neither of them needed a call.
            QUILL_CHECK_EQUAL(fake.calls().size() == before, r.from_listing);
            // The same answers as the queries by path.
            QUILL_CHECK_EQUAL(it->file_size(ec), fs::file_size(it->path(), ec));
            QUILL_CHECK_EQUAL(it->last_write_time(), fs::last_write_time(it->path()));
        }
    fs::directory_iterator it(L"c:\\a");
    QUILL_CHECK(it->path().filename() == fs::path(L"b"));
    // The throwing form reports the directory's missing size as error 50 with the entry's full
    // path, where the form with a code returned all ones.
    expect_filesystem_error([&] { (void)it->file_size(); }, 50, L"c:\\a\\b");
}

QUILL_AUTO_TEST_CASE(refresh_reads_the_entry_again) {
    fs::directory_iterator it(L"c:\\a");
    ++it;
    // A copy of the entry, so what it remembers can be compared with the file as it changes
    // underneath.
    fs::directory_entry entry = *it;
    QUILL_CHECK(entry.path() == fs::path(L"c:\\a\\h"));
    QUILL_CHECK_EQUAL(entry.file_size(), 0u);
    fake.find(L"c:\\a\\h")->content = "grown";
    fake.find(L"c:\\a\\h")->write_time = filetime(77);
    QUILL_CHECK_EQUAL(entry.file_size(), 0u); // as listed
    entry.refresh();
    // Counted after refresh(), so the equal count further down shows that size, time and type are
    // answered from what refresh() stored.
    std::size_t const before = fake.calls().size();
    QUILL_CHECK_EQUAL(entry.file_size(), 5u);
    QUILL_CHECK_EQUAL(entry.last_write_time(), 77);
    QUILL_CHECK(entry.is_regular_file());
    QUILL_CHECK_EQUAL(fake.calls().size(), before);

    // Gone: the entry says so without an exception, as status() does.
    fs::remove(L"c:\\a\\h");
    error_code ec;
    // The two forms differ for a missing file: with a code it reports error 2, while the throwing
    // form returns normally and the entry just no longer exists.
    entry.refresh(ec);
    QUILL_CHECK_EQUAL(ec, system_error(2));
    entry.refresh();
    QUILL_CHECK(!entry.exists());
    QUILL_CHECK_EQUAL(entry.file_size(ec), ~std::uintmax_t{0});
    QUILL_CHECK_EQUAL(ec, system_error(2));

    // A failing query leaves nothing stale and reports the path.
    fake.add_file(L"c:\\a\\h", "again");
    // The file is there again but can't be queried. Unlike a missing file, this makes the throwing
    // form throw as well.
    fake.fail_every("GetFileAttributesExW", errors::access_denied);
    entry.refresh(ec);
    QUILL_CHECK_EQUAL(ec, system_error(5));
    expect_filesystem_error([&] { entry.refresh(); }, 5, L"c:\\a\\h");
}

QUILL_AUTO_TEST_CASE(an_entry_made_by_hand_asks_the_system) {
    fake.find(L"c:\\a\\h")->content = "abc";
    fs::directory_entry const entry(L"c:\\a\\h");
    // An entry made from a path alone has no listing to draw on, so file_size() has to make a
    // call, which the higher count afterwards shows.
    std::size_t const before = fake.calls().size();
    QUILL_CHECK_EQUAL(entry.file_size(), 3u);
    QUILL_CHECK(fake.calls().size() > before);
    fs::directory_entry moved = entry;
    // The new path must not answer with the old file's data: `g` is empty, so 3 here would be the
    // size of `h` carried over.
    moved.assign(L"c:\\a\\b\\g");
    QUILL_CHECK_EQUAL(moved.file_size(), 0u);
    // Replaces only the last element, giving c:\a\b\c. That is a directory, so asking for its size
    // is error 50 and names the new path.
    moved.replace_filename(L"c");
    expect_filesystem_error([&] { (void)moved.file_size(); }, 50, L"c:\\a\\b\\c");
}

QUILL_AUTO_TEST_SUITE_END()
