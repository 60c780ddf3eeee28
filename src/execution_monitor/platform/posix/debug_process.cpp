// Debugger support on Linux: the tracer of the process tells whether a
// debugger watches; attaching starts the chosen debugger on this process id
// and waits until it traces us. Usable from a signal handler: only
// async-signal-safe calls on the way (the starter of set_debugger aside).
#include "execution_monitor/debug_platform.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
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

// The number that follows `name` in the status text, or -1.
long status_field(char const* text, char const* name) noexcept {
    char const* field = std::strstr(text, name);
    if (!field)
        return -1;
    field += std::strlen(name);
    while (*field == ' ' || *field == '\t')
        ++field;
    if (*field < '0' || *field > '9')
        return -1;
    long value = 0;
    while (*field >= '0' && *field <= '9')
        value = value * 10 + (*field++ - '0');
    return value;
}

int open_status() noexcept {
    return open("/proc/self/status", O_RDONLY | O_CLOEXEC);
}

// /proc/self/status stays open: opening it costs more than reading it. The
// descriptor is checked at every read, since the program may have closed and
// reused its number, or forked (the child's copy describes the parent).
class status_file {
public:
    status_file() noexcept : m_fd(open_status()) {}

    // The TracerPid field, 0 when unknown.
    long tracer_pid() noexcept {
        char text[4096];
        int fd = m_fd.load(std::memory_order_acquire);
        long pid = fd >= 0 ? read_tracer(fd, text, sizeof text) : -1;
        if (pid >= 0)
            return pid;
        int const fresh = open_status();
        if (fresh < 0)
            return 0;
        pid = read_tracer(fresh, text, sizeof text);
        // The old number is left alone: it is the program's now, or the copy
        // a fork made of the parent's file (closed at exec).
        if (!m_fd.compare_exchange_strong(fd, fresh, std::memory_order_acq_rel))
            close(fresh);
        return pid < 0 ? 0 : pid;
    }

private:
    // -1 when fd does not read as this process's status.
    static long read_tracer(int fd, char* text, std::size_t capacity) noexcept {
        std::size_t size = 0;
        while (size < capacity - 1) {
            ssize_t const n = pread(fd, text + size, capacity - 1 - size, static_cast<off_t>(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            size += static_cast<std::size_t>(n);
        }
        text[size] = '\0';
        if (std::strncmp(text, "Name:", 5) != 0)
            return -1;
        if (status_field(text, "\nPid:") != static_cast<long>(getpid()))
            return -1;
        long const pid = status_field(text, "TracerPid:");
        return pid < 0 ? 0 : pid;
    }

    std::atomic<int> m_fd;
};

status_file& status() noexcept {
    static status_file file;
    return file;
}

// Opened at load, so that no check leaves a descriptor behind that was not
// there before.
[[maybe_unused]] status_file const& status_at_load = status();

long tracer_pid() noexcept {
    return status().tracer_pid();
}

// Reading the status text costs several microseconds, more than a whole
// trivial test case otherwise; the monitor asks before every call. A tracer
// sees each signal before our handlers do, so handlers installed just after
// it attached change nothing for it: a recent "no tracer" reading is reused
// for this long. A reading that found a tracer is never reused.
constexpr std::int64_t untraced_reuse_nanoseconds = 1000000;

// Until when (monotonic nanoseconds) the last "no tracer" reading holds.
std::atomic<std::int64_t> untraced_until{0};

std::int64_t monotonic_nanoseconds() noexcept {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool read_debugger_presence() noexcept {
    bool const traced = tracer_pid() != 0;
    untraced_until.store(traced ? 0 : monotonic_nanoseconds() + untraced_reuse_nanoseconds,
                         std::memory_order_relaxed);
    return traced;
}

bool recent_debugger_presence() noexcept {
    if (monotonic_nanoseconds() < untraced_until.load(std::memory_order_relaxed))
        return false;
    return read_debugger_presence();
}

[[maybe_unused]] bool const recent_presence_for_monitor =
    (monitor_under_debugger = &recent_debugger_presence, true);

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
    return read_debugger_presence();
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
    untraced_until.store(0, std::memory_order_relaxed);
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
