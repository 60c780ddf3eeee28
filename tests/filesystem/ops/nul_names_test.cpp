// Paths holding a NUL, on a file system in memory. The system reads a name up
// to its first NUL, so such a path would act on another file ("c:\t\k" for
// "c:\t\k<NUL>.bak"): every operation that hands a path to the system
// refuses it with error 123 before any call. The same on real files is in
// real_files_test.cpp.
#define QUILL_TEST_MODULE filesystem_ops_nul_names
#include <quill/test/unit_test.hpp>

#include "checks.hpp"
#include "memory_platform.hpp"

#include <functional>
#include <string>

using namespace fs_test;
using fs::copy_options;
using fs::path;

namespace {

// "c:\t\k" followed by a NUL and ".bak": its text up to the NUL names a file.
path const& with_nul() {
    // The explicit length is what gets the NUL into the path. Built from the bare literal, the
    // string would end at the first NUL and be plain "c:\t\k". The count is 6 characters for
    // "c:\t\k", 1 for the NUL and 4 for ".bak", so 11.
    static path const p(std::wstring(L"c:\\t\\k\0.bak", 11));
    return p;
}
// A directory's name cut the same way ("c:\t" and "x").
path const& dir_with_nul() {
    // Counted as above: 4 characters for "c:\t", the NUL and "x" make 6.
    static path const p(std::wstring(L"c:\\t\0x", 6));
    return p;
}
// The file that the text before the NUL in with_nul() names. It serves as the valid argument of
// operations on two paths, so that a refusal can come only from the other one.
path const good(L"c:\\t\\k");

// The fixture of the cases below. The order of the members matters: scope is built from fake, so
// fake must be constructed before it and destroyed after it.
struct tree {
    memory_platform fake;
    platform_scope scope{fake};

    // Both cut names exist here, "c:\t\k" as a file and "c:\t" as a directory that is not empty.
    // An operation that stopped reading at the NUL would therefore find something to act on, and
    // the checks would notice. The other entries are valid sources for copy_directory,
    // copy_symlink and rename.
    tree() {
        fake.add_directory(L"c:\\t");
        fake.add_file(L"c:\\t\\k", "keep");
        fake.add_directory(L"c:\\t\\d");
        fake.add_file(L"c:\\t\\d\\f", "f");
        fake.add_symlink(L"c:\\t\\link", L"c:\\t\\k", false);
    }
};

// One operation in both of its forms. call reports through the error code and throwing is the
// overload without one; the two must refuse the same arguments.
struct row {
    char const* name;
    std::function<void(error_code&)> call;
    std::function<void()> throwing;
    path p1; // the paths the exception names
    // Left empty by the rows whose exception names a single path.
    path p2 = {};
};

} // namespace

QUILL_FIXTURE_TEST_SUITE(nul_names, tree)

QUILL_AUTO_TEST_CASE(every_operation_refuses_a_nul_before_any_call) {
    path const& bad = with_nul();
    path const& bad_dir = dir_with_nul();
    // The lambdas capture the two references above, so the table must not outlive this case. Where
    // an operation takes two paths, the NUL is in the second, except for create_directory_symlink,
    // where it is in the first. The exception is expected to name both paths in argument order,
    // even though only one is at fault. For canonical only the path is expected, not the base
    // "c:\".
    row const rows[] = {
        {"status", [&](error_code& ec) { fs::status(bad, ec); }, [&] { fs::status(bad); }, bad},
        {"symlink_status", [&](error_code& ec) { fs::symlink_status(bad, ec); },
         [&] { fs::symlink_status(bad); }, bad},
        {"exists", [&](error_code& ec) { fs::exists(bad, ec); }, [&] { fs::exists(bad); }, bad},
        {"read_symlink", [&](error_code& ec) { fs::read_symlink(bad, ec); },
         [&] { fs::read_symlink(bad); }, bad},
        {"file_size", [&](error_code& ec) { fs::file_size(bad, ec); }, [&] { fs::file_size(bad); },
         bad},
        {"hard_link_count", [&](error_code& ec) { fs::hard_link_count(bad, ec); },
         [&] { fs::hard_link_count(bad); }, bad},
        {"equivalent", [&](error_code& ec) { fs::equivalent(good, bad, ec); },
         [&] { fs::equivalent(good, bad); }, good, bad},
        {"is_empty", [&](error_code& ec) { fs::is_empty(bad_dir, ec); },
         [&] { fs::is_empty(bad_dir); }, bad_dir},
        {"creation_time", [&](error_code& ec) { fs::creation_time(bad, ec); },
         [&] { fs::creation_time(bad); }, bad},
        {"last_write_time", [&](error_code& ec) { fs::last_write_time(bad, ec); },
         [&] { fs::last_write_time(bad); }, bad},
        {"space", [&](error_code& ec) { fs::space(bad, ec); }, [&] { fs::space(bad); }, bad},
        {"copy", [&](error_code& ec) { fs::copy(good, bad, ec); }, [&] { fs::copy(good, bad); },
         good, bad},
        {"copy_file",
         [&](error_code& ec) { fs::copy_file(good, bad, copy_options::overwrite_existing, ec); },
         [&] { fs::copy_file(good, bad, copy_options::overwrite_existing); }, good, bad},
        {"copy_directory", [&](error_code& ec) { fs::copy_directory(L"c:\\t\\d", bad, ec); },
         [&] { fs::copy_directory(L"c:\\t\\d", bad); }, L"c:\\t\\d", bad},
        {"copy_symlink", [&](error_code& ec) { fs::copy_symlink(L"c:\\t\\link", bad, ec); },
         [&] { fs::copy_symlink(L"c:\\t\\link", bad); }, L"c:\\t\\link", bad},
        {"create_directory", [&](error_code& ec) { fs::create_directory(bad, ec); },
         [&] { fs::create_directory(bad); }, bad},
        {"create_directory from a template",
         [&](error_code& ec) { fs::create_directory(L"c:\\t\\new", bad_dir, ec); },
         [&] { fs::create_directory(L"c:\\t\\new", bad_dir); }, L"c:\\t\\new", bad_dir},
        {"create_directories", [&](error_code& ec) { fs::create_directories(bad, ec); },
         [&] { fs::create_directories(bad); }, bad},
        {"create_symlink", [&](error_code& ec) { fs::create_symlink(good, bad, ec); },
         [&] { fs::create_symlink(good, bad); }, good, bad},
        {"create_directory_symlink",
         [&](error_code& ec) { fs::create_directory_symlink(bad_dir, L"c:\\t\\l", ec); },
         [&] { fs::create_directory_symlink(bad_dir, L"c:\\t\\l"); }, bad_dir, L"c:\\t\\l"},
        {"create_hard_link", [&](error_code& ec) { fs::create_hard_link(good, bad, ec); },
         [&] { fs::create_hard_link(good, bad); }, good, bad},
        {"remove", [&](error_code& ec) { fs::remove(bad, ec); }, [&] { fs::remove(bad); }, bad},
        {"remove_all", [&](error_code& ec) { fs::remove_all(bad_dir, ec); },
         [&] { fs::remove_all(bad_dir); }, bad_dir},
        {"rename", [&](error_code& ec) { fs::rename(L"c:\\t\\d\\f", bad, ec); },
         [&] { fs::rename(L"c:\\t\\d\\f", bad); }, L"c:\\t\\d\\f", bad},
        {"resize_file", [&](error_code& ec) { fs::resize_file(bad, 0, ec); },
         [&] { fs::resize_file(bad, 0); }, bad},
        {"permissions", [&](error_code& ec) { fs::permissions(bad, fs::perms(0444), ec); },
         [&] { fs::permissions(bad, fs::perms(0444)); }, bad},
        {"last_write_time set", [&](error_code& ec) { fs::last_write_time(bad, 1, ec); },
         [&] { fs::last_write_time(bad, 1); }, bad},
        {"current_path set", [&](error_code& ec) { fs::current_path(bad_dir, ec); },
         [&] { fs::current_path(bad_dir); }, bad_dir},
        {"canonical", [&](error_code& ec) { fs::canonical(bad, path(L"c:\\"), ec); },
         [&] { fs::canonical(bad, path(L"c:\\")); }, bad},
        {"weakly_canonical", [&](error_code& ec) { fs::weakly_canonical(bad, ec); },
         [&] { fs::weakly_canonical(bad); }, bad},
        {"system_complete", [&](error_code& ec) { fs::system_complete(bad, ec); },
         [&] { fs::system_complete(bad); }, bad},
        {"directory_iterator", [&](error_code& ec) { fs::directory_iterator it(bad_dir, ec); },
         [&] { fs::directory_iterator it(bad_dir); }, bad_dir},
        {"recursive_directory_iterator",
         [&](error_code& ec) { fs::recursive_directory_iterator it(bad_dir, ec); },
         [&] { fs::recursive_directory_iterator it(bad_dir); }, bad_dir},
        {"directory_entry::refresh", [&](error_code& ec) { fs::directory_entry(bad).refresh(ec); },
         [&] { fs::directory_entry(bad).refresh(); }, bad},
    };
    // Taken once, ahead of the loop: a change made by one row also fails the rows after it.
    auto const before = fake.snapshot();
    for (row const& r : rows)
        QUILL_TEST_CONTEXT(r.name) {
            // The count is read again for each row and compared after both forms have run, so a
            // call made by either of them is caught.
            std::size_t const calls = fake.calls().size();
            // Starts as an unrelated error in the generic category. An operation that returned
            // without touching ec would leave 5 there and fail the next check.
            error_code ec = generic_error(5);
            r.call(ec);
            QUILL_CHECK_EQUAL(ec, system_error(123));
            expect_filesystem_error(r.throwing, 123, r.p1, r.p2);
            QUILL_CHECK_EQUAL(fake.calls().size(), calls);
            QUILL_CHECK(fake.snapshot() == before);
        }
}

// Unlike the operations on two paths in the table, relative is expected to report only the
// argument with the NUL: the exception here names the base and not "c:\t".
QUILL_AUTO_TEST_CASE(relative_names_the_argument_that_holds_the_nul) {
    error_code ec;
    QUILL_CHECK(fs::relative(with_nul(), L"c:\\t", ec).empty());
    QUILL_CHECK_EQUAL(ec, system_error(123));
    expect_filesystem_error([] { fs::relative(L"c:\\t", dir_with_nul()); }, 123, dir_with_nul());
}

// Only the returned values are checked here, each of which has to be told apart from a real
// answer; the codes are covered by the table.
QUILL_AUTO_TEST_CASE(the_results_of_a_refusal_are_the_error_results) {
    error_code ec;
    QUILL_CHECK(!fs::remove(with_nul(), ec));
    QUILL_CHECK_EQUAL(fs::remove_all(dir_with_nul(), ec), 0u);
    QUILL_CHECK_EQUAL(fs::file_size(with_nul(), ec), ~std::uintmax_t{0});
    // The smallest value and not -1 or 0, since those are valid times next to 1970.
    QUILL_CHECK_EQUAL(fs::last_write_time(with_nul(), ec), INT64_MIN);
    // "c:\t\k" does exist, so a name cut at the NUL would give true.
    QUILL_CHECK(!fs::exists(with_nul(), ec));
    // The type is none, meaning that no status was obtained. A missing file would give not_found
    // instead.
    QUILL_CHECK(fs::status(with_nul(), ec).type() == fs::file_type::none);
    QUILL_CHECK(fs::directory_iterator(dir_with_nul(), ec) == fs::directory_iterator());
    // Neither the remove nor the remove_all above reached the file that the cut names lead to.
    QUILL_CHECK(fake.exists(L"c:\\t\\k"));
}

// These functions work on the text alone and ask nothing of the system, so the NUL is an ordinary
// character to them and must survive.
QUILL_AUTO_TEST_CASE(lexical_operations_keep_the_nul) {
    path const& p = with_nul();
    QUILL_CHECK(p.filename().native() == std::wstring(L"k\0.bak", 6));
    QUILL_CHECK(p.parent_path().native() == L"c:\\t");
    // The last dot comes after the NUL, so a search that stopped at the NUL would find no
    // extension.
    QUILL_CHECK(p.extension().native() == L".bak");
    // The input has 13 characters and loses "./", which leaves 11. The separator after the drive
    // stays "/" as written, while the one between "t" and "k" comes out as a backslash.
    QUILL_CHECK(path(std::wstring(L"c:/t/./k\0.bak", 13)).lexically_normal().native() ==
                std::wstring(L"c:/t\\k\0.bak", 11));
    QUILL_CHECK((path(L"c:\\t") / path(std::wstring(L"k\0.bak", 6))).native() == p.native());
    // The path is absolute already, so the base "c:\x" plays no part and the text comes back
    // whole.
    QUILL_CHECK(fs::absolute(p, L"c:\\x") == p);
}

QUILL_AUTO_TEST_SUITE_END()
