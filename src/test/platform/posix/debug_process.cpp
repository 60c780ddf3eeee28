// Debugger support on Linux: the tracer of the process tells whether a
// debugger watches; attaching starts the chosen debugger on this process id
// and waits until it traces us. Usable from a signal handler: only
// async-signal-safe calls on the way (the starter of set_debugger aside).
#include "test/monitor/debug_platform.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace quill::debug::platform {

namespace {

// How long a started debugger gets to attach.
constexpr int attach_wait_milliseconds = 30000;
constexpr int attach_poll_milliseconds = 10;

struct debugger_choice {
    std::string id = "gdb";
    dbg_starter starter;
};

debugger_choice& choice() {
    static debugger_choice current;
    return current;
}

// Made at load, so that a first attach from a signal handler allocates nothing.
[[maybe_unused]] debugger_choice const& choice_at_load = choice();

// The TracerPid field of /proc/self/status, 0 when unknown.
long tracer_pid() noexcept {
    int const fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[4096];
    std::size_t size = 0;
    while (size < sizeof text - 1) {
        ssize_t const n = read(fd, text + size, sizeof text - 1 - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    close(fd);
    text[size] = '\0';
    char const* field = std::strstr(text, "TracerPid:");
    if (!field)
        return 0;
    field += sizeof "TracerPid:" - 1;
    while (*field == ' ' || *field == '\t')
        ++field;
    long pid = 0;
    while (*field >= '0' && *field <= '9')
        pid = pid * 10 + (*field++ - '0');
    return pid;
}

void sleep_milliseconds(int milliseconds) noexcept {
    timespec delay = {0, milliseconds * 1000000L};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

// Decimal text of a non-negative number.
void format_decimal(long value, char (&out)[24]) noexcept {
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 23);
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    out[n] = '\0';
}

// Starts `debugger -p <pid>`; the child's pid, or -1 when it could not be
// started (reported back through a close-on-exec pipe).
pid_t start_debugger(char const* debugger, long pid) noexcept {
    char pid_text[24];
    format_decimal(pid, pid_text);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return -1;
    pid_t const child = fork();
    if (child == 0) {
        close(report[0]);
        char* const argv[] = {const_cast<char*>(debugger), const_cast<char*>("-p"), pid_text,
                              nullptr};
        execvp(debugger, argv);
        int const error = errno;
        ssize_t const ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return -1;
    }
    int error = 0;
    ssize_t n;
    do {
        n = read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n > 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return child;
}

enum class wait_result { attached, debugger_ended, timed_out };

// Waits until a tracer is attached; gives up when the debugger process ends
// (if there is one to watch, which is then reaped) or the time is up.
wait_result wait_for_tracer(pid_t debugger) noexcept {
    for (int waited = 0; waited < attach_wait_milliseconds; waited += attach_poll_milliseconds) {
        if (tracer_pid() != 0)
            return wait_result::attached;
        if (debugger > 0 && waitpid(debugger, nullptr, WNOHANG) == debugger)
            return wait_result::debugger_ended;
        sleep_milliseconds(attach_poll_milliseconds);
    }
    return tracer_pid() != 0 ? wait_result::attached : wait_result::timed_out;
}

} // namespace

bool under_debugger() noexcept {
    return tracer_pid() != 0;
}

void debugger_break() noexcept {
    // Without a debugger a breakpoint would only end the process.
    if (under_debugger())
        raise(SIGTRAP);
}

bool attach_debugger(bool break_after_attach) noexcept {
    if (under_debugger())
        return false;
    debugger_choice const& chosen = choice();
    long const self = static_cast<long>(getpid());
    pid_t debugger = -1;
    if (chosen.starter) {
        // Whatever the starter launches may trace us.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        dbg_startup_info info;
        info.pid = self;
        info.break_after_attach = break_after_attach;
        info.debugger = chosen.id;
        try {
            chosen.starter(info);
        } catch (...) {
            prctl(PR_SET_PTRACER, 0, 0, 0, 0);
            return false;
        }
    } else {
        debugger = start_debugger(chosen.id.c_str(), self);
        if (debugger < 0)
            return false;
        prctl(PR_SET_PTRACER, debugger, 0, 0, 0);
    }
    wait_result const result = wait_for_tracer(debugger);
    if (result != wait_result::attached) {
        if (result == wait_result::timed_out && debugger > 0 && kill(debugger, SIGKILL) == 0) {
            while (waitpid(debugger, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        prctl(PR_SET_PTRACER, 0, 0, 0, 0);
        return false;
    }
    if (break_after_attach)
        debugger_break();
    return true;
}

std::string set_debugger(cstring debugger_id, dbg_starter starter) {
    debugger_choice& chosen = choice();
    std::string previous = std::move(chosen.id);
    chosen.id.assign(debugger_id.begin(), debugger_id.end());
    chosen.starter = std::move(starter);
    return previous;
}

} // namespace quill::debug::platform
