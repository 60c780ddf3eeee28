// Every platform call of an operation fails in turn, on a file system in
// memory (Wine cannot make its calls fail on purpose). For each failure the
// operation must report that error (number and category, with its paths when
// it throws), make no change after the failing call when it reports it, leave
// every file either as it was or as a full run leaves it, and close every
// handle it opened.
#define QUILL_TEST_MODULE filesystem_ops_fault_injection
#include <quill/test/unit_test.hpp>

#include "checks.hpp"
#include "memory_platform.hpp"

#include <algorithm>
#include <functional>
#include <set>

using namespace fs_test;

namespace {

// Calls `op` with the error code when there is one, else the throwing form.
template <class Op>
void call(error_code* ec, Op const& op) {
    // The operations are generic lambdas taking a parameter pack. With an error code the pack
    // holds one element and picks the error-code overload; without one it is empty and picks the
    // throwing overload, so both forms run the same arguments.
    if (ec)
        op(*ec);
    else
        op();
}

// One operation with the tree it needs. The setup is repeated on a new platform for every run, so
// that a call number means the same call each time; run takes a null pointer to ask for the
// throwing form.
struct scenario {
    char const* name;
    std::function<void(memory_platform&)> setup;
    std::function<void(error_code*)> run;
    // The paths a thrown error may name (any of them as the first).
    std::vector<std::wstring> paths;
};

void base_tree(memory_platform& fake) {
    fake.add_directory(L"c:\\t");
    fake.add_directory(L"c:\\t\\src");
    fake.add_file(L"c:\\t\\src\\a.txt", "a");
    fake.add_directory(L"c:\\t\\src\\sub");
    fake.add_file(L"c:\\t\\src\\sub\\b.txt", "b");
    fake.add_file(L"c:\\t\\src\\sub\\c.txt", "c");
    fake.add_symlink(L"c:\\t\\link", L"src\\a.txt", false);
    // The old file gets time 1 and a.txt time 2. The source is thus the newer one, and copy_file
    // with update_existing really copies instead of stopping after the comparison.
    fake.add_file(L"c:\\t\\old.txt", "old").write_time = 1;
    fake.find(L"c:\\t\\src\\a.txt")->write_time = 2;
}

// Names the calls that change something, for the check that nothing is changed after a reported
// failure. A changing call missing from this set would pass that check unnoticed, so a new one
// used by the operations belongs here.
bool mutates(std::string const& call_name) {
    static std::set<std::string> const names = {
        "CopyFileW",    "CreateDirectoryW",    "CreateDirectoryExW", "MoveFileExW",
        "DeleteFileW",  "RemoveDirectoryW",    "SetFileAttributesW", "SetFileTime",
        "SetEndOfFile", "CreateSymbolicLinkW", "CreateHardLinkW",    "SetCurrentDirectoryW"};
    return names.count(call_name) != 0;
}

// Built on first use and shared by reference. A scenario must succeed when no call fails, because
// the clean run supplies the expected result and the number of calls to fail.
std::vector<scenario> const& scenarios() {
    static std::vector<scenario> const all = {
        {"remove_all",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) { (void)fs::remove_all(L"c:\\t\\src", e...); });
         },
         {L"c:\\t\\src", L"c:\\t\\src\\a.txt", L"c:\\t\\src\\sub", L"c:\\t\\src\\sub\\b.txt",
          L"c:\\t\\src\\sub\\c.txt"}},
        {"copy recursive",
         base_tree,
         [](error_code* ec) {
             // The directory dst is not in the base tree, so the run also covers creating it and
             // its sub directory, and an error may name those destinations too.
             call(ec, [](auto&... e) {
                 fs::copy(L"c:\\t\\src", L"c:\\t\\dst", fs::copy_options::recursive, e...);
             });
         },
         {L"c:\\t\\src", L"c:\\t\\src\\a.txt", L"c:\\t\\src\\sub", L"c:\\t\\src\\sub\\b.txt",
          L"c:\\t\\src\\sub\\c.txt", L"c:\\t\\dst", L"c:\\t\\dst\\sub"}},
        {"copy_file update_existing",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) {
                 (void)fs::copy_file(L"c:\\t\\src\\a.txt", L"c:\\t\\old.txt",
                                     fs::copy_options::update_existing, e...);
             });
         },
         {L"c:\\t\\src\\a.txt"}},
        {"copy_file overwrite_existing",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) {
                 (void)fs::copy_file(L"c:\\t\\src\\a.txt", L"c:\\t\\old.txt",
                                     fs::copy_options::overwrite_existing, e...);
             });
         },
         {L"c:\\t\\src\\a.txt"}},
        {"create_directories",
         base_tree,
         [](error_code* ec) {
             // Three levels are missing, so several creations can fail in turn. The error may name
             // the level that failed, which is why the parents are accepted as well.
             call(ec, [](auto&... e) { (void)fs::create_directories(L"c:\\t\\n1\\n2\\n3", e...); });
         },
         {L"c:\\t\\n1\\n2\\n3", L"c:\\t\\n1\\n2", L"c:\\t\\n1", L"c:\\t"}},
        {"remove",
         base_tree,
         [](error_code* ec) {
             // Removes the link; its target a.txt must survive, as the full run keeps it.
             call(ec, [](auto&... e) { (void)fs::remove(L"c:\\t\\link", e...); });
         },
         {L"c:\\t\\link"}},
        {"rename",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) { fs::rename(L"c:\\t\\old.txt", L"c:\\t\\new.txt", e...); });
         },
         {L"c:\\t\\old.txt"}},
        {"resize_file",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) { fs::resize_file(L"c:\\t\\old.txt", 1, e...); });
         },
         {L"c:\\t\\old.txt"}},
        {"permissions",
         base_tree,
         [](error_code* ec) {
             // No write bit is given, so the file becomes read-only, which is a change the fault
             // can interrupt.
             call(ec,
                  [](auto&... e) { fs::permissions(L"c:\\t\\old.txt", fs::perms(0444), e...); });
         },
         {L"c:\\t\\old.txt"}},
        {"last_write_time",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) { fs::last_write_time(L"c:\\t\\old.txt", 7, e...); });
         },
         {L"c:\\t\\old.txt"}},
        {"status of a link",
         base_tree,
         [](error_code* ec) {
             // The link is followed to src\a.txt, so failures can strike the link or the file
             // behind it.
             call(ec, [](auto&... e) { (void)fs::status(L"c:\\t\\link", e...); });
         },
         {L"c:\\t\\link"}},
        {"read_symlink",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) { (void)fs::read_symlink(L"c:\\t\\link", e...); });
         },
         {L"c:\\t\\link"}},
        {"equivalent",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) {
                 (void)fs::equivalent(L"c:\\t\\link", L"c:\\t\\src\\a.txt", e...);
             });
         },
         {L"c:\\t\\link"}},
        {"space",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) { (void)fs::space(L"c:\\t\\link", e...); });
         },
         {L"c:\\t\\link", L"", L"c:/", L"c:/t", L"c:/t\\link", L"c:/t\\src", L"c:/t\\src\\a.txt"}},
        {"canonical",
         base_tree,
         [](error_code* ec) {
             call(ec, [](auto&... e) { (void)fs::canonical(L"c:\\t\\link", L"c:\\", e...); });
         },
         {L"c:\\t\\link", L"c:/", L"c:/t", L"c:/t\\link", L"c:/t\\src", L"c:/t\\src\\a.txt"}},
        {"recursive walk",
         base_tree,
         [](error_code* ec) {
             // The walk does not fit the helper: the error code goes to the constructor and to
             // every increment, while the throwing form uses the plain operator.
             if (ec) {
                 fs::recursive_directory_iterator it(L"c:\\t", *ec);
                 // The error is tested first, so the walk stops at the first failure. A
                 // default-constructed iterator marks the end.
                 while (!*ec && it != fs::recursive_directory_iterator())
                     it.increment(*ec);
             } else {
                 for (fs::recursive_directory_iterator it(L"c:\\t");
                      it != fs::recursive_directory_iterator(); ++it) {
                 }
             }
         },
         {L"", L"c:\\t"}},
    };
    return all;
}

} // namespace

// A clean run first records the tree before and after and counts the platform calls. Then, for
// each of four errors, every call is failed once on a new platform: with 5 calls that makes 20
// runs. The state of the files is checked in all of them, the reported error where there is one.
QUILL_AUTO_TEST_CASE(every_failing_call_is_reported_and_stops_the_operation) {
    // Access denied and disk full must come back unchanged when an error is reported. The other
    // two can be a legitimate answer about a path, so for them the checks on the reported error
    // are looser.
    d::error_number const errors_to_inject[] = {errors::access_denied, d::errors::sharing_violation,
                                                errors::disk_full, d::errors::path_not_found};
    for (scenario const& s : scenarios())
        QUILL_TEST_CONTEXT(s.name) {
            std::map<std::wstring, std::string> initial, full;
            std::size_t calls = 0;
            {
                memory_platform fake;
                s.setup(fake);
                // Taken before the operation runs; together with the snapshot after it, this gives
                // the two states a file may be found in.
                initial = fake.snapshot();
                platform_scope scope(fake);
                error_code ec;
                s.run(&ec);
                QUILL_CHECK(no_error(ec));
                full = fake.snapshot();
                calls = fake.call_count();
            }
            std::size_t reported = 0;
            for (d::error_number const injected : errors_to_inject) {
                // Call numbers count from 1. Up to the failing call the run is the same as the
                // clean one, so number at hits the same call in both.
                for (std::size_t at = 1; at <= calls; ++at) {
                    memory_platform fake;
                    s.setup(fake);
                    fake.fail_call(at, injected);
                    error_code ec;
                    {
                        // The scope ends before the checks, which ask the fake directly.
                        platform_scope scope(fake);
                        s.run(&ec);
                    }
                    QUILL_TEST_CONTEXT("call " << at << " ("
                                               << fake.calls()[fake.failed_log_position]
                                               << ") failing with error " << injected) {
                        QUILL_CHECK_EQUAL(fake.open_handles(), 0u);
                        // An entry must match its state before or after the full run. A new
                        // dst\a.txt is fine with its final content, but a half-finished one
                        // matches neither snapshot and is reported as changed.
                        for (auto const& [p, sig] : fake.snapshot()) {
                            auto const i = initial.find(p), f = full.find(p);
                            QUILL_CHECK_MESSAGE((i != initial.end() && i->second == sig) ||
                                                    (f != full.end() && f->second == sig),
                                                "changed " << narrow(p));
                        }
                        // The loop above sees only entries that still exist. This one finds the
                        // lost ones: an entry may be gone only if the full run removes it too, as
                        // remove_all does with src.
                        for (auto const& [p, sig] : initial)
                            QUILL_CHECK_MESSAGE(fake.exists(p) || !full.count(p),
                                                "removed " << narrow(p));
                        // The operation coped with the failed call and reported nothing. The
                        // checks on handles and files have been made by now; the rest needs an
                        // error.
                        if (!ec)
                            continue;
                        ++reported;
                        bool const exact =
                            injected == errors::access_denied || injected == errors::disk_full;
                        if (exact)
                            QUILL_CHECK_EQUAL(ec, system_error(int(injected)));
                        // Reporting the injected error, the operation stopped there. (A
                        // not-found or sharing error may instead be taken as an answer
                        // and the operation go on; what it reports then is its own.)
                        bool const stopped_by_it = is_system_error(ec, int(injected));
                        auto const& log = fake.calls();
                        // Starts just behind the failed call. Queries and closing handles may
                        // still follow, but no changing call. If the operation did not stop on the
                        // injected error, the loop ends at once.
                        for (std::size_t k = fake.failed_log_position + 1;
                             stopped_by_it && k < log.size(); ++k)
                            QUILL_CHECK_MESSAGE(!mutates(log[k]), "then " << log[k]);

                        // The throwing form reports the same error with a path. (To it
                        // a missing or locked path is a status, not an error.)
                        if (!exact)
                            continue;
                        // The first run may have changed its tree, so the throwing form gets a new
                        // platform with the same call failing.
                        memory_platform thrower;
                        s.setup(thrower);
                        thrower.fail_call(at, injected);
                        platform_scope scope(thrower);
                        try {
                            s.run(nullptr);
                            // Reached only when the throwing form returns normally although the
                            // error-code form reported an error for the same failure.
                            QUILL_ERROR("nothing thrown");
                        } catch (fs::filesystem_error const& e) {
                            QUILL_CHECK_EQUAL(e.code(), ec);
                            std::wstring const p1 = e.path1().native();
                            QUILL_CHECK_MESSAGE(std::find(s.paths.begin(), s.paths.end(), p1) !=
                                                    s.paths.end(),
                                                "path " << narrow(p1));
                            // An empty path cannot be looked for in the text; any other must
                            // appear in the message.
                            QUILL_CHECK_MESSAGE(p1.empty() || std::string(e.what()).find(
                                                                  narrow(p1)) != std::string::npos,
                                                "what() " << e.what());
                        }
                    }
                }
            }
            // Counts over all errors and positions of the scenario. Zero would mean that the
            // reporting checks above were not reached even once, for instance because the
            // operation made no platform calls.
            QUILL_CHECK_MESSAGE(reported != 0, "no failure reported");
        }
}
