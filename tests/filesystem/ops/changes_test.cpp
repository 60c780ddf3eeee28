// The modifying operations on a file system in memory: links (Wine creates
// none), the link functions being absent, and the calls each rule makes.
// The same operations on real files are in real_files_test.cpp.
#define QUILL_TEST_MODULE filesystem_ops_changes
#include <quill/test/unit_test.hpp>

#include "checks.hpp"
#include "memory_platform.hpp"

#include <algorithm>

using namespace fs_test;
using fs::copy_options;
using fs::file_type;
using fs::perms;

namespace {

// The fixture of all three suites: directories src and target with files in them, and at the top
// three links, of which dir_link and junction lead into target and file_link leads to src\a.txt.
// The cases count on exactly these entries: adding one below src changes the counts that
// remove_all is checked against.
struct tree {
    memory_platform fake;
    // Must stay below fake, which it is built from: members are destroyed in reverse order, so the
    // scope ends while fake is still alive.
    platform_scope scope{fake};

    tree() {
        fake.add_directory(L"c:\\t");
        fake.add_directory(L"c:\\t\\src");
        fake.add_file(L"c:\\t\\src\\a.txt", "a");
        fake.add_directory(L"c:\\t\\src\\sub");
        fake.add_file(L"c:\\t\\src\\sub\\b.txt", "b");
        fake.add_directory(L"c:\\t\\target");
        fake.add_file(L"c:\\t\\target\\keep.txt", "keep");
        // The last argument tells a link to a directory (true) from a link to a file (false, as
        // for file_link below).
        fake.add_symlink(L"c:\\t\\dir_link", L"c:\\t\\target", true);
        fake.add_junction(L"c:\\t\\junction", L"c:\\t\\target");
        // The target is relative and names the file from c:\t, the link's own directory.
        // copy_of_links_by_option checks that a copied link keeps this very text.
        fake.add_symlink(L"c:\\t\\file_link", L"src\\a.txt", false);
    }

    // Searches the fake's record of calls for a platform function by name, so a case can check
    // which call an operation chose. It tells nothing of how often or in what order calls came.
    bool called(char const* name) const {
        auto const& c = fake.calls();
        return std::find(c.begin(), c.end(), name) != c.end();
    }
};

} // namespace

QUILL_FIXTURE_TEST_SUITE(links, tree)

QUILL_AUTO_TEST_CASE(link_creation_reports_50_when_the_system_lacks_it) {
    fake.links_available = false;
    // A link function in its error-code form and its throwing form, with the text its exception's
    // message must begin with. The lambdas capture nothing, which is what lets them convert to
    // plain function pointers.
    struct row {
        void (*call)(error_code&);
        void (*throwing)();
        char const* message;
    };
    row const rows[] = {
        {[](error_code& ec) { fs::create_symlink(L"c:\\t\\src", L"c:\\t\\l1", ec); },
         [] { fs::create_symlink(L"c:\\t\\src", L"c:\\t\\l1"); },
         "quill::filesystem::create_symlink"},
        {[](error_code& ec) { fs::create_directory_symlink(L"c:\\t\\src", L"c:\\t\\l1", ec); },
         [] { fs::create_directory_symlink(L"c:\\t\\src", L"c:\\t\\l1"); },
         "quill::filesystem::create_directory_symlink"},
        {[](error_code& ec) { fs::create_hard_link(L"c:\\t\\src", L"c:\\t\\l1", ec); },
         [] { fs::create_hard_link(L"c:\\t\\src", L"c:\\t\\l1"); },
         "quill::filesystem::create_hard_link"},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT(r.message) {
            // New for each row, so that an error left by one function cannot pass for the next
            // one's.
            error_code ec;
            r.call(ec);
            QUILL_CHECK_EQUAL(ec, system_error(50));
            // The throwing form must carry the same code and both paths, in the order of the
            // arguments.
            std::string const what =
                expect_filesystem_error(r.throwing, 50, L"c:\\t\\src", L"c:\\t\\l1");
            // Searching backwards from position 0 can match at the start only, so 0 means that the
            // message begins with the function's name; a match further on would give npos.
            QUILL_CHECK_EQUAL(what.rfind(r.message, 0), 0u);
            QUILL_CHECK(!fake.exists(L"c:\\t\\l1"));
        }
}

QUILL_AUTO_TEST_CASE(a_symbolic_link_the_system_did_not_make_is_an_error) {
    // Wine's CreateSymbolicLinkW reports success and makes nothing.
    fake.symlinks_made = false;
    error_code ec;
    fs::create_symlink(L"src\\a.txt", L"c:\\t\\l1", ec);
    QUILL_CHECK_EQUAL(ec, system_error(50));
    fs::create_directory_symlink(L"c:\\t\\src", L"c:\\t\\l1", ec);
    QUILL_CHECK_EQUAL(ec, system_error(50));
    expect_filesystem_error([] { fs::create_symlink(L"src\\a.txt", L"c:\\t\\l1"); }, 50,
                            L"src\\a.txt", L"c:\\t\\l1");
    // The source is a link that does exist, so the 50 can only come from making the new one.
    fs::copy_symlink(L"c:\\t\\file_link", L"c:\\t\\l2", ec);
    QUILL_CHECK_EQUAL(ec, system_error(50));
    QUILL_CHECK(!fake.exists(L"c:\\t\\l1"));
    QUILL_CHECK(!fake.exists(L"c:\\t\\l2"));
}

QUILL_AUTO_TEST_CASE(links_are_made_with_the_target_first) {
    // The existing directory comes first and the new link second, in all three functions. Swapped
    // arguments would ask for a link where src already stands.
    fs::create_directory_symlink(L"c:\\t\\src", L"c:\\t\\dlink");
    fs::create_symlink(L"src\\a.txt", L"c:\\t\\flink");
    fs::create_hard_link(L"c:\\t\\src\\a.txt", L"c:\\t\\hard");
    QUILL_CHECK(fake.find(L"c:\\t\\dlink")->directory_link);
    // These queries follow the links: dlink answers as the directory src, and flink as the file
    // that src\a.txt names from c:\t.
    QUILL_CHECK(fs::is_directory(L"c:\\t\\dlink"));
    QUILL_CHECK(fs::is_regular_file(L"c:\\t\\flink"));
    // The file now has two names, src\a.txt and hard, where it had one.
    QUILL_CHECK_EQUAL(fs::hard_link_count(L"c:\\t\\src\\a.txt"), 2u);
    error_code ec;
    // dlink was made above and is still there: a second link of that name must fail and not
    // replace it.
    fs::create_symlink(L"c:\\t\\src", L"c:\\t\\dlink", ec);
    QUILL_CHECK_EQUAL(ec, system_error(183));
}

QUILL_AUTO_TEST_CASE(copy_of_links_by_option) {
    // Followed by default.
    fs::copy(L"c:\\t\\file_link", L"c:\\t\\copied.txt");
    // The content is that of src\a.txt, so the copy is a file of its own and not a link.
    QUILL_CHECK_EQUAL(fake.find(L"c:\\t\\copied.txt")->content, "a");
    // Copied as a link.
    fs::copy(L"c:\\t\\file_link", L"c:\\t\\link_copy", copy_options::copy_symlinks);
    QUILL_CHECK_EQUAL(fake.find(L"c:\\t\\link_copy")->kind, node_kind::symlink);
    // The text of the target is copied, not resolved. It still leads to the same file because
    // link_copy lies in the same directory as file_link.
    QUILL_CHECK_EQUAL(narrow(fake.find(L"c:\\t\\link_copy")->target), "src\\a.txt");
    // Skipped.
    fs::copy(L"c:\\t\\file_link", L"c:\\t\\skipped", copy_options::skip_symlinks);
    // The call above is the throwing form, so skipping must also pass without an error.
    QUILL_CHECK(!fake.exists(L"c:\\t\\skipped"));
    // A link copied by copy_file follows it.
    QUILL_CHECK(fs::copy_file(L"c:\\t\\file_link", L"c:\\t\\followed.txt"));
    QUILL_CHECK_EQUAL(fake.find(L"c:\\t\\followed.txt")->content, "a");
}

QUILL_AUTO_TEST_CASE(copy_of_a_link_to_a_directory_without_link_options_reports_50) {
    // With a link option the link is seen as a link; with none it is followed.
    fs::copy(L"c:\\t\\dir_link", L"c:\\t\\dcopy");
    // dir_link was followed to target, which makes the copy a real directory.
    QUILL_CHECK_EQUAL(fake.find(L"c:\\t\\dcopy")->kind, node_kind::directory);
    // A reparse point that is neither a symbolic link nor a junction of this tree: copy must
    // report it with 50 and not guess at a file or directory.
    fake.add_reparse_point(L"c:\\t\\other", 0x80000013u);
    error_code ec;
    fs::copy(L"c:\\t\\other", L"c:\\t\\ocopy", ec);
    QUILL_CHECK_EQUAL(ec, system_error(50));
    expect_filesystem_error([] { fs::copy(L"c:\\t\\other", L"c:\\t\\ocopy"); }, 50, L"c:\\t\\other",
                            L"c:\\t\\ocopy");
}

QUILL_AUTO_TEST_CASE(copy_into_the_source_through_a_link_is_refused) {
    // dir_link and junction both lead into target: a copy of target below
    // either would list its own output.
    auto const before = fake.snapshot();
    // None of these texts begins with c:\t\target, so comparing the paths as text would miss the
    // overlap. The second also has a parent, sub, that does not exist, and the third is the
    // junction itself.
    for (wchar_t const* to :
         {L"c:\\t\\dir_link\\copy", L"c:\\t\\junction\\sub\\copy", L"c:\\t\\junction"})
        QUILL_TEST_CONTEXT("to " << narrow(to)) {
            error_code ec;
            fs::copy(L"c:\\t\\target", to, copy_options::recursive, ec);
            QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::invalid_argument)));
            // The refusal must come before anything is made: even an empty directory left behind
            // would change the snapshot.
            QUILL_CHECK(fake.snapshot() == before);
        }
    // A relative destination of which nothing exists yet, below the source
    // as the current directory.
    fake.current_directory = L"c:\\t\\target";
    error_code ec;
    // Neither new nor deeper exists, so the overlap shows only from the current directory, which
    // is the source itself.
    fs::copy(L".", L"new\\deeper", copy_options::recursive, ec);
    QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::invalid_argument)));
    QUILL_CHECK(fake.snapshot() == before);
    // Files and the options that list nothing are not concerned.
    fs::copy(L"c:\\t\\target", L"c:\\t\\target\\shallow", copy_options::directories_only);
    // Without the recursive option a copy below its own source cannot feed itself, so it is
    // allowed.
    QUILL_CHECK(fake.exists(L"c:\\t\\target\\shallow"));
    fs::copy(L"c:\\t\\target\\keep.txt", L"c:\\t\\dir_link\\kept.txt");
    // The file was written through dir_link and so turns up in target.
    QUILL_CHECK(fake.exists(L"c:\\t\\target\\kept.txt"));
}

QUILL_AUTO_TEST_CASE(copy_with_create_symlinks) {
    // A directory cannot become a link: generic condition 21.
    error_code ec;
    fs::copy(L"c:\\t\\src", L"c:\\t\\x", copy_options::create_symlinks, ec);
    // The code belongs to the generic category here, not to the system's; the closing false in the
    // call below asks for the same.
    QUILL_CHECK_EQUAL(ec, generic_error(int(std::errc::is_a_directory)));
    expect_filesystem_error(
        [] { fs::copy(L"c:\\t\\src", L"c:\\t\\x", copy_options::create_symlinks); },
        int(std::errc::is_a_directory), L"c:\\t\\src", L"c:\\t\\x", false);
    // An absolute source is linked as it is.
    fs::copy(L"c:\\t\\src\\a.txt", L"c:\\t\\abs_link", copy_options::create_symlinks);
    // An absolute text means the same from everywhere, so it needs no change.
    QUILL_CHECK_EQUAL(narrow(fake.find(L"c:\\t\\abs_link")->target), "c:\\t\\src\\a.txt");
    // A relative source is linked relative to the link's directory.
    fake.current_directory = L"c:\\t";
    fs::copy(L"src\\a.txt", L"target\\rel_link", copy_options::create_symlinks);
    // Seen from c:\t\target the file is one step up and then down into src. The text as given,
    // src\a.txt, would have led to c:\t\target\src\a.txt, which does not exist.
    QUILL_CHECK_EQUAL(narrow(fake.find(L"c:\\t\\target\\rel_link")->target), "..\\src\\a.txt");
    fs::copy(L"src\\a.txt", L"src\\same_dir_link", copy_options::create_symlinks);
    // Source and link share the directory src, so only the name is left of the path.
    QUILL_CHECK_EQUAL(narrow(fake.find(L"c:\\t\\src\\same_dir_link")->target), "a.txt");
    // Hard links.
    fs::copy(L"c:\\t\\src\\a.txt", L"c:\\t\\hard", copy_options::create_hard_links);
    // The symbolic links made above do not count: the two are the file's first name and hard.
    QUILL_CHECK_EQUAL(fake.find(L"c:\\t\\src\\a.txt")->links, 2u);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(removal, tree)

QUILL_AUTO_TEST_CASE(remove_of_a_directory_link_removes_the_link_only) {
    QUILL_CHECK(fs::remove(L"c:\\t\\dir_link"));
    QUILL_CHECK(called("RemoveDirectoryW"));
    // Has to be checked before file_link is removed below, since the record covers the whole case
    // and that removal may well use DeleteFileW.
    QUILL_CHECK(!called("DeleteFileW"));
    QUILL_CHECK(!fake.exists(L"c:\\t\\dir_link"));
    QUILL_CHECK(fake.exists(L"c:\\t\\target\\keep.txt"));
    QUILL_CHECK(fs::remove(L"c:\\t\\file_link"));
    QUILL_CHECK(fake.exists(L"c:\\t\\src\\a.txt"));
}

QUILL_AUTO_TEST_CASE(remove_all_never_enters_links_or_junctions) {
    fake.add_directory(L"c:\\t\\top");
    fake.add_junction(L"c:\\t\\top\\j", L"c:\\t\\target");
    fake.add_symlink(L"c:\\t\\top\\d", L"c:\\t\\target", true);
    fake.add_file(L"c:\\t\\top\\f");
    // The four are top itself, j, d and f: each link counts as one entry and what it leads to as
    // none.
    QUILL_CHECK_EQUAL(fs::remove_all(L"c:\\t\\top"), 4u);
    QUILL_CHECK(!fake.exists(L"c:\\t\\top"));
    // Entering either j or d would have deleted this file.
    QUILL_CHECK(fake.exists(L"c:\\t\\target\\keep.txt"));
    // A link as the root: the link alone.
    QUILL_CHECK_EQUAL(fs::remove_all(L"c:\\t\\junction"), 1u);
    QUILL_CHECK(fake.exists(L"c:\\t\\target\\keep.txt"));
}

// A tree copy and removal name each entry by the listed directory and
// name, also where cutting the name off an entry's path would take more
// (a bare drive, a long-path prefix, a colon that is no drive).
QUILL_AUTO_TEST_CASE(tree_operations_name_the_listed_entries_under_every_root) {
    for (wchar_t const* root : {L"c:\\t\\src", L"c:", L"\\\\?\\c:", L"1:/"})
        QUILL_TEST_CONTEXT("root " << narrow(root)) {
            // Each root needs a tree of its own, because the run ends by removing src.
            tree t;
            // A bare drive means the current directory on it, so c: lists src here.
            t.fake.current_directory = L"c:\\t\\src";
            // Makes 1: another name of src, so that 1:/ has the same entries to list.
            t.fake.roots = {{L"1:", L"c:\\t\\src"}};
            fs::copy(root, L"c:\\t\\copy", copy_options::recursive);
            QUILL_CHECK(t.fake.exists(L"c:\\t\\copy\\a.txt"));
            QUILL_CHECK(t.fake.exists(L"c:\\t\\copy\\sub\\b.txt"));
            // A file copied onto a directory goes into it, under its own name.
            t.fake.add_directory(L"c:\\t\\onto");
            t.fake.add_directory(L"c:\\t\\onto\\a.txt");
            fs::copy(root, L"c:\\t\\onto", copy_options::recursive);
            // onto\a.txt is a directory, so the file a.txt lands inside it and the name appears
            // twice.
            QUILL_CHECK(t.fake.exists(L"c:\\t\\onto\\a.txt\\a.txt"));
            // The four are a.txt, sub, sub\b.txt and the root itself.
            QUILL_CHECK_EQUAL(fs::remove_all(root), 4u);
            QUILL_CHECK(!t.fake.exists(L"c:\\t\\src"));
            QUILL_CHECK(t.fake.exists(L"c:\\t\\copy\\sub\\b.txt"));
        }
}

QUILL_AUTO_TEST_CASE(remove_treats_a_vanished_entry_as_removed) {
    // The entry goes between the attribute query and the removal.
    fake.fail_every("DeleteFileW", 2);
    QUILL_CHECK(fs::remove(L"c:\\t\\src\\a.txt"));
    error_code ec;
    // Missing from the start is another matter than vanishing on the way: the result is false, yet
    // still without an error.
    QUILL_CHECK(!fs::remove(L"c:\\t\\missing", ec));
    QUILL_CHECK(no_error(ec));
}

QUILL_AUTO_TEST_CASE(remove_counts_only_a_missing_file_or_path_as_removed) {
    // The system answers a device such as NUL, or a name it cannot take,
    // with errors that status reads as "not found": nothing was removed.
    for (d::error_number const e : {15u, 21u, 53u, 87u, 123u, 161u})
        QUILL_TEST_CONTEXT("error " << e) {
            tree t;
            // The attribute query still succeeds at this point, so the error comes from the
            // deletion alone.
            t.fake.fail_every("DeleteFileW", e);
            error_code ec;
            QUILL_CHECK(!fs::remove(L"c:\\t\\src\\a.txt", ec));
            QUILL_CHECK_EQUAL(ec, system_error(int(e)));
            expect_filesystem_error([] { (void)fs::remove(L"c:\\t\\src\\a.txt"); }, int(e),
                                    L"c:\\t\\src\\a.txt");
            // The file could not be deleted, so nothing may be counted, not even in part.
            QUILL_CHECK_EQUAL(fs::remove_all(L"c:\\t\\src", ec), 0u);
            QUILL_CHECK_EQUAL(ec, system_error(int(e)));
            // Now the query before the deletion fails as well. The error must be passed on from
            // there too, and not be read as an entry that is missing.
            t.fake.fail_every("GetFileAttributesW", e);
            QUILL_CHECK(!fs::remove(L"c:\\t\\src\\a.txt", ec));
            QUILL_CHECK_EQUAL(ec, system_error(int(e)));
            QUILL_CHECK_EQUAL(fs::remove_all(L"c:\\t\\src", ec), 0u);
            QUILL_CHECK_EQUAL(ec, system_error(int(e)));
        }
    // Back on the fixture's own tree: 3 counts as removed, just as 2 does in the case above.
    fake.fail_every("DeleteFileW", 3);
    QUILL_CHECK(fs::remove(L"c:\\t\\src\\a.txt"));
}

QUILL_AUTO_TEST_CASE(remove_of_a_non_empty_directory_reports_145) {
    error_code ec;
    QUILL_CHECK(!fs::remove(L"c:\\t\\src", ec));
    QUILL_CHECK_EQUAL(ec, system_error(145));
    expect_filesystem_error([] { (void)fs::remove(L"c:\\t\\src"); }, 145, L"c:\\t\\src");
    QUILL_CHECK(fake.exists(L"c:\\t\\src\\a.txt"));
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_FIXTURE_TEST_SUITE(rename_and_attributes, tree)

QUILL_AUTO_TEST_CASE(create_directories_of_an_existing_directory_is_false_without_error) {
    fake.current_directory = L"c:\\t\\src";
    // From src these name src itself, c:\t, sub, src again and sub: directories that all exist,
    // though the last element is a dot, two dots or a name.
    for (wchar_t const* p : {L".", L"..", L"sub/.", L"sub/..", L"c:\\t\\src\\sub\\."})
        QUILL_TEST_CONTEXT("path " << narrow(p)) {
            auto const before = fake.snapshot();
            // Starts out holding an error, so that the check below shows the call clearing it.
            error_code ec = system_error(5);
            QUILL_CHECK(!fs::create_directories(p, ec));
            QUILL_CHECK(no_error(ec));
            QUILL_CHECK(!fs::create_directories(p));
            QUILL_CHECK(fake.snapshot() == before);
        }
    // Here new is missing and gets made, so the result is true although the path ends in a dot.
    QUILL_CHECK(fs::create_directories(L"new/."));
    QUILL_CHECK(fake.exists(L"c:\\t\\src\\new"));
}

QUILL_AUTO_TEST_CASE(rename_replaces_and_reports_both_paths) {
    // The destination exists with the content "keep"; afterwards it must hold "a". The next case
    // uses src\a.txt again, which works because each case has a tree of its own.
    fs::rename(L"c:\\t\\src\\a.txt", L"c:\\t\\target\\keep.txt");
    QUILL_CHECK_EQUAL(fake.find(L"c:\\t\\target\\keep.txt")->content, "a");
    QUILL_CHECK(!fake.exists(L"c:\\t\\src\\a.txt"));
    expect_filesystem_error([] { fs::rename(L"c:\\t\\nothing", L"c:\\t\\x"); }, 2,
                            L"c:\\t\\nothing", L"c:\\t\\x");
}

QUILL_AUTO_TEST_CASE(resize_and_permissions) {
    fs::resize_file(L"c:\\t\\src\\a.txt", 10);
    QUILL_CHECK_EQUAL(fs::file_size(L"c:\\t\\src\\a.txt"), 10u);
    error_code ec;
    // The largest unsigned value does not fit the signed 64-bit offset the platform takes, where
    // it would turn into -1. It must be refused, not converted.
    fs::resize_file(L"c:\\t\\src\\a.txt", ~std::uintmax_t{0}, ec);
    QUILL_CHECK_EQUAL(ec, system_error(87));
    fs::resize_file(L"c:\\t\\nothing", 1, ec);
    QUILL_CHECK_EQUAL(ec, system_error(2));

    // A request, the read-only state before and after it, and whether it may reach the platform at
    // all.
    struct row {
        perms given;
        bool read_only_before;
        bool read_only_after;
        bool touched;
    };
    // Only the write bits matter. Plain 0444 has none and sets read-only, 0666 clears it; adding
    // 0222 clears it, removing 0200 sets it. Adding and removing at once does nothing.
    row const rows[] = {
        {perms(0444), false, true, true},
        {perms(0666), true, false, true},
        {perms(0222) | perms::add_bits, true, false, true},
        {perms(0200) | perms::remove_bits, false, true, true},
        {perms(0444) | perms::add_bits, true, true, false}, // no write bit: nothing
        {perms(0444) | perms::remove_bits, false, false, false},
        {perms(0222) | perms::add_bits | perms::remove_bits, true, true, false},
    };
    for (row const& r : rows)
        QUILL_TEST_CONTEXT("perms " << int(r.given)
                                    << ", read-only before: " << r.read_only_before) {
            node* n = fake.find(L"c:\\t\\src\\a.txt");
            // Assigned rather than combined, so that no row inherits the state of the one before.
            n->extra_attributes = r.read_only_before ? flags::attribute_readonly : 0;
            std::size_t const before = fake.call_count();
            // Starts at 1, which tells an untouched code (still 1) from a cleared one (0).
            error_code rec(1, quill::system::system_category());
            fs::permissions(L"c:\\t\\src\\a.txt", r.given, rec);
            QUILL_CHECK_EQUAL((n->extra_attributes & flags::attribute_readonly) != 0,
                              r.read_only_after);
            // An ignored request must not make a single call, not even a query.
            QUILL_CHECK_EQUAL(fake.call_count() != before, r.touched);
            // An ignored request leaves the error code alone.
            QUILL_CHECK_EQUAL(rec.value(), r.touched ? 0 : 1);
        }
    expect_filesystem_error([] { fs::permissions(L"c:\\t\\nothing", perms(0444)); }, 2,
                            L"c:\\t\\nothing");
}

QUILL_AUTO_TEST_SUITE_END()
