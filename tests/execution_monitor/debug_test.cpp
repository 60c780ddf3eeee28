// Debugger support: presence, the choice of debugger, and attaching when no
// debugger can be started.
#include "minitest.hpp"

#include <quill/test/debug.hpp>
#include <quill/test/execution_monitor.hpp>

#include <string>
#include <vector>

#if !defined(_WIN32)
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The count includes the "." and ".." entries and the descriptor that opendir itself holds: three
// open descriptors give 3 + 2 + 1 = 6. The extras are the same in each call, so two counts can be
// compared, but a single one is not the true number.
int open_descriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// The volatile store keeps the write in the program, and without the sanitizer's check the
// processor itself raises the fault.
[[gnu::no_sanitize_undefined, gnu::noinline]] int write_null() {
    *static_cast<int volatile*>(nullptr) = 1;
    return 0;
}

// With WNOHANG, waitpid gives 0 for a child still running, its pid for one that has ended, and -1
// with ECHILD when there is none. The first two count as true. Asking also reaps an ended child,
// so a repeated call can answer differently.
bool has_unreaped_child() {
    return waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
}

} // namespace
#endif

MINITEST_CASE(no_debugger_watches_the_tests) {
    MINITEST_CHECK(!quill::debug::under_debugger());
}

// There is nothing to compare here: the case passes when the three calls return.
MINITEST_CASE(memory_leak_functions_have_no_effect) {
    quill::debug::detect_memory_leaks(true, "leaks.txt");
    quill::debug::detect_memory_leaks(false);
    quill::debug::break_memory_alloc(42);
}

#if defined(_WIN32)

MINITEST_CASE(set_debugger_returns_an_empty_text) {
    MINITEST_CHECK_EQUAL(quill::debug::set_debugger("windbg"), std::string());
    MINITEST_CHECK_EQUAL(quill::debug::set_debugger("other", [](auto const&) {}), std::string());
}

#else

// The first check expects the default "gdb", so a case that chooses another debugger has to put
// "gdb" back before it ends.
MINITEST_CASE(set_debugger_returns_the_previous_choice) {
    MINITEST_CHECK_EQUAL(quill::debug::set_debugger("lldb"), std::string("gdb"));
    MINITEST_CHECK_EQUAL(quill::debug::set_debugger("gdb"), std::string("lldb"));
}

MINITEST_CASE(a_debugger_that_cannot_start_is_not_attached) {
    quill::debug::set_debugger("/nonexistent/debugger");
    // Counted after the choice is made and right before the attempt, so that a difference can come
    // only from attach_debugger.
    int const descriptors = open_descriptors();
    MINITEST_CHECK(!quill::debug::attach_debugger(false));
    MINITEST_CHECK_EQUAL(open_descriptors(), descriptors);
    MINITEST_CHECK(!has_unreaped_child());
    quill::debug::set_debugger("gdb");
}

MINITEST_CASE(a_failing_starter_is_not_attached) {
    long seen_pid = 0;
    quill::debug::set_debugger("custom", [&](quill::debug::dbg_startup_info const& info) {
        seen_pid = info.pid;
        MINITEST_CHECK(info.debugger == "custom");
        // The exception has to end inside attach_debugger and become a false result.
        throw std::runtime_error("cannot start");
    });
    MINITEST_CHECK(!quill::debug::attach_debugger(false));
    // Still 0 if the starter was not called, so this also proves that it ran.
    MINITEST_CHECK_EQUAL(seen_pid, static_cast<long>(getpid()));
    // The starter refers to the local seen_pid and must be replaced before this case returns, or a
    // later attach would write through a dangling reference.
    quill::debug::set_debugger("gdb");
}

MINITEST_CASE(a_fault_is_captured_when_the_automatic_attach_fails) {
    quill::debug::set_debugger("/nonexistent/debugger");
    quill::execution_monitor monitor;
    monitor.auto_start_dbg = true;
    MINITEST_CHECK_THROWS(monitor.execute(&write_null), quill::execution_exception,
                          [](quill::execution_exception const& e) {
                              MINITEST_CHECK_EQUAL(static_cast<int>(e.failure()), 225);
                          });
    // A failed attach leaves the flag set, because no debugger took over the faults. Under a
    // tracer, execute clears it.
    MINITEST_CHECK(monitor.catch_system_errors);
    MINITEST_CHECK(!has_unreaped_child());
    quill::debug::set_debugger("gdb");
}

// A child process traces this one (without stopping it) while the checks run.
MINITEST_CASE(under_a_tracer_system_errors_are_left_to_it) {
    // Where the kernel lets a process trace only its descendants, the child could not trace its
    // parent without this permission. On other kernels the call fails harmlessly and its result is
    // not needed.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    int ready[2], done[2];
    MINITEST_CHECK(pipe(ready) == 0 && pipe(done) == 0);
    pid_t const parent = getpid();
    pid_t const tracer = fork();
    if (tracer == 0) {
        // Unlike PTRACE_ATTACH, PTRACE_SEIZE does not stop the target, which has to keep running
        // to make the checks.
        char ok = ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) == 0 ? 'y' : 'n';
        ssize_t ignored = write(ready[1], &ok, 1);
        // Blocks until the parent is done. Exiting earlier would end the tracing in the middle of
        // the checks.
        ignored = read(done[0], &ok, 1);
        (void)ignored;
        // Leaves without running the exit handlers or flushing the output buffers inherited from
        // the parent.
        _exit(0);
    }
    char ok = 'n';
    MINITEST_CHECK(read(ready[0], &ok, 1) == 1);
    if (ok == 'y') {
        MINITEST_CHECK(quill::debug::under_debugger());
        MINITEST_CHECK(!quill::debug::attach_debugger(false));
        quill::execution_monitor monitor;
        MINITEST_CHECK_EQUAL(monitor.execute([] { return 4; }), 4);
        MINITEST_CHECK(!monitor.catch_system_errors);
    } else {
        std::printf("note: tracing is not permitted here; presence under a tracer not checked\n");
    }
    char const go = 'g';
    MINITEST_CHECK(write(done[1], &go, 1) == 1);
    // The tracing is certain to be over only once the tracer has been reaped, so this comes before
    // the last check.
    waitpid(tracer, nullptr, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
    MINITEST_CHECK(!quill::debug::under_debugger());
}

// The library reads the process status through a descriptor of its own. A
// program that closes every descriptor and reuses the numbers still gets
// correct answers, and the library closes none of the program's descriptors.
MINITEST_CASE(closing_every_descriptor_breaks_no_debugger_check) {
    // Starts at 3 to keep the standard streams. Closing a number that is not open merely fails.
    for (int fd = 3; fd < 256; ++fd)
        close(fd);
    std::vector<int> reused;
    // open takes the lowest free number, so these get 3 to 10, including any that the library held
    // before.
    for (int i = 0; i < 8; ++i)
        reused.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    MINITEST_CHECK(!quill::debug::under_debugger());
    quill::execution_monitor monitor;
    MINITEST_CHECK_EQUAL(monitor.execute([] { return 5; }), 5);
    MINITEST_CHECK(monitor.catch_system_errors);
    MINITEST_CHECK(!quill::debug::under_debugger());
    for (int fd : reused) {
        // F_GETFD fails on a closed descriptor, which would show that the library had closed one
        // of the program's own.
        MINITEST_CHECK(fcntl(fd, F_GETFD) != -1);
        close(fd);
    }
}

#endif

MINITEST_MAIN()
