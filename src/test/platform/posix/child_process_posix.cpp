// Children started with posix_spawn from /proc/self/exe. Every descriptor
// this side opens is close-on-exec, and the spawn closes whatever else is
// above the channel's number, so a child holds only its three standard
// streams and the channel: the channel's end of file then means the child
// and everything it started are gone.
#include "test/isolation/child_process.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quill::unit_test::isolation {

namespace {

// The channel's number in every child.
constexpr int channel_descriptor = 3;

[[noreturn]] void fail(int error, char const* what) {
    throw std::system_error(error, std::generic_category(), what);
}

// A descriptor closed at the end of the scope.
struct owned_fd {
    int fd = -1;
    owned_fd() = default;
    explicit owned_fd(int f) : fd(f) {}
    owned_fd(owned_fd const&) = delete;
    owned_fd& operator=(owned_fd const&) = delete;
    ~owned_fd() { reset(); }
    void reset() noexcept {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// A copy above the standard streams and the channel, so that no dup2 of
// the spawn has equal source and target (which would leave close-on-exec
// set on older C libraries) and no target overwrites a later source.
int high_copy(int fd) {
    int const copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (copy < 0)
        fail(errno, "cannot duplicate a descriptor for a child");
    return copy;
}

std::vector<std::string> own_arguments() {
    owned_fd f(::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
    if (f.fd < 0)
        fail(errno, "cannot open /proc/self/cmdline");
    std::string all;
    char buffer[4096];
    for (;;) {
        ssize_t const n = ::read(f.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno, "cannot read /proc/self/cmdline");
        if (n == 0)
            break;
        all.append(buffer, static_cast<std::size_t>(n));
    }
    // Every argument ends with a null character, an empty one too.
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t const end = all.find('\0', start);
        if (end == std::string::npos) {
            arguments.push_back(all.substr(start));
            break;
        }
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

bool same_name(char const* entry, std::string const& name) noexcept {
    return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

std::vector<std::string> changed_environment(std::vector<environment_change> const& changes,
                                             char const* channel_variable,
                                             std::string const& channel_value) {
    std::vector<std::string> result;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        bool changed = same_name(*e, channel_variable);
        for (environment_change const& c : changes)
            changed = changed || same_name(*e, c.name);
        if (!changed)
            result.emplace_back(*e);
    }
    for (environment_change const& c : changes)
        if (c.value && c.name != channel_variable)
            result.push_back(c.name + "=" + *c.value);
    result.push_back(std::string(channel_variable) + "=" + channel_value);
    return result;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct spawn_actions {
    posix_spawn_file_actions_t actions;
    spawn_actions() {
        if (int const e = posix_spawn_file_actions_init(&actions))
            fail(e, "cannot prepare a child's descriptors");
    }
    ~spawn_actions() { posix_spawn_file_actions_destroy(&actions); }
    void check(int error) {
        if (error != 0)
            fail(error, "cannot prepare a child's descriptors");
    }
};

struct spawn_attributes {
    posix_spawnattr_t attributes;
    spawn_attributes() {
        if (int const e = posix_spawnattr_init(&attributes))
            fail(e, "cannot prepare a child's attributes");
    }
    ~spawn_attributes() { posix_spawnattr_destroy(&attributes); }
};

} // namespace

// ---- capture_file -------------------------------------------------------------

struct capture_file::native {
    int fd = -1;
};

capture_file::capture_file() : m_native(std::make_unique<native>()) {
    char const* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0')
        dir = "/tmp";
    std::string path = std::string(dir) + "/quill-capture-XXXXXX";
    int const fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        fail(errno, "cannot create a capture file");
    // Gone with the last descriptor, also when this process dies.
    ::unlink(path.c_str());
    m_native->fd = fd;
}

capture_file::~capture_file() {
    ::close(m_native->fd);
}

std::uint64_t capture_file::size() const {
    struct stat st;
    if (::fstat(m_native->fd, &st) != 0)
        fail(errno, "cannot read the size of a capture file");
    return static_cast<std::uint64_t>(st.st_size);
}

std::string capture_file::read(std::uint64_t from, std::uint64_t to) const {
    std::uint64_t const end = std::min(to, size());
    std::string bytes;
    if (from >= end)
        return bytes;
    bytes.resize(static_cast<std::size_t>(end - from));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread leaves the offset alone, which the child writes at.
        ssize_t const n = ::pread(m_native->fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno, "cannot read a capture file");
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

// ---- child_process ------------------------------------------------------------

struct child_process::native {
    pid_t pid = -1;
    int channel = -1;
    // Guards the pid: taken to reap and to signal, so that a kill never
    // reaches a process that took over the number of a reaped child.
    std::mutex mutex;
    bool reaped = false;
    exit_status status;
};

child_process::child_process(std::vector<environment_change> const& changes, capture_file& out,
                             capture_file& err, char const* channel_variable)
    : m_native(std::make_unique<native>()) {
    if (channel_variable == nullptr || *channel_variable == '\0')
        fail(EINVAL, "a child's channel needs a variable to be named in");
    std::vector<std::string> arguments = own_arguments();
    if (arguments.empty())
        fail(EINVAL, "this process has no arguments to start a child with");
    std::vector<std::string> environment =
        changed_environment(changes, channel_variable, std::to_string(channel_descriptor));

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        fail(errno, "cannot create a child's channel");
    owned_fd reading(ends[0]);
    owned_fd writing(ends[1]);
    owned_fd out_copy(high_copy(out.handle().fd));
    owned_fd err_copy(high_copy(err.handle().fd));
    owned_fd channel_copy(high_copy(writing.fd));

    spawn_actions a;
    a.check(posix_spawn_file_actions_addopen(&a.actions, 0, "/dev/null", O_RDONLY, 0));
    a.check(posix_spawn_file_actions_adddup2(&a.actions, out_copy.fd, 1));
    a.check(posix_spawn_file_actions_adddup2(&a.actions, err_copy.fd, 2));
    a.check(posix_spawn_file_actions_adddup2(&a.actions, channel_copy.fd, channel_descriptor));
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Also what others in this process opened without close-on-exec.
    a.check(posix_spawn_file_actions_addclosefrom_np(&a.actions, channel_descriptor + 1));
#endif

    // The child starts with no signal blocked and every action the default
    // one, whatever this process changed.
    spawn_attributes attrs;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attrs.attributes, &none);
    posix_spawnattr_setsigdefault(&attrs.attributes, &all);
    posix_spawnattr_setflags(&attrs.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv = pointers_to(arguments);
    std::vector<char*> envp = pointers_to(environment);
    pid_t pid = -1;
    if (int const e = ::posix_spawn(&pid, "/proc/self/exe", &a.actions, &attrs.attributes,
                                    argv.data(), envp.data()))
        fail(e, "cannot start a child process");
    m_native->pid = pid;
    m_native->channel = reading.fd;
    reading.fd = -1;
}

child_process::~child_process() {
    kill();
    try {
        wait();
    } catch (...) {
    }
    ::close(m_native->channel);
}

std::size_t child_process::read_channel(void* buffer, std::size_t size) {
    if (size > SSIZE_MAX)
        size = SSIZE_MAX;
    for (;;) {
        ssize_t const n = ::read(m_native->channel, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            fail(errno, "cannot read a child's channel");
    }
}

exit_status child_process::wait() {
    native& n = *m_native;
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        if (n.reaped)
            return n.status;
    }
    // Wait for the end without reaping, so that the pid stays the child's
    // while kill() may still signal it; reap under the lock.
    siginfo_t info;
    for (;;) {
        std::memset(&info, 0, sizeof info);
        if (::waitid(P_PID, static_cast<id_t>(n.pid), &info, WEXITED | WNOWAIT) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == ECHILD)
            break; // reaped by a wait() on another thread
        fail(errno, "cannot wait for a child process");
    }
    std::lock_guard<std::mutex> lock(n.mutex);
    if (n.reaped)
        return n.status;
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(n.pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        fail(errno, "cannot reap a child process");
    n.reaped = true;
    if (WIFSIGNALED(status))
        n.status = {exit_status::signalled, static_cast<std::uint32_t>(WTERMSIG(status))};
    else
        n.status = {exit_status::exited, static_cast<std::uint32_t>(WEXITSTATUS(status))};
    return n.status;
}

void child_process::kill() noexcept {
    native& n = *m_native;
    std::lock_guard<std::mutex> lock(n.mutex);
    if (!n.reaped && n.pid > 0)
        ::kill(n.pid, SIGKILL);
}

// ---- in the child -------------------------------------------------------------

channel_writer channel_writer::from_environment(char const* variable) noexcept {
    channel_writer writer;
    char const* const text = variable ? std::getenv(variable) : nullptr;
    if (text == nullptr || *text < '0' || *text > '9')
        return writer;
    errno = 0;
    char* end = nullptr;
    long const value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > INT_MAX)
        return writer;
    int const fd = static_cast<int>(value);
    int const flags = ::fcntl(fd, F_GETFD);
    struct stat st;
    if (flags < 0 || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return writer;
    // The child's own children do not get it: their end is the child's.
    ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    writer.m_handle = fd;
    return writer;
}

bool channel_writer::write(void const* data, std::size_t size) const noexcept {
    if (!valid())
        return false;
    int const saved_errno = errno;
    // A parent gone would raise SIGPIPE: held back for the write, and taken
    // away again when the write raised it, so that the caller hears false.
    sigset_t pipe_only, previous;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
    sigset_t pending;
    sigpending(&pending);
    bool const was_pending = sigismember(&pending, SIGPIPE) == 1;

    int const fd = static_cast<int>(m_handle);
    char const* p = static_cast<char const*>(data);
    bool ok = true;
    while (size > 0) {
        ssize_t const n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    if (!ok && errno == EPIPE && !was_pending && sigismember(&previous, SIGPIPE) != 1) {
        timespec const now{0, 0};
        while (::sigtimedwait(&pipe_only, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = saved_errno;
    return ok;
}

namespace {

std::uint64_t offset_of(int fd) noexcept {
    off_t const at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

} // namespace

std::uint64_t standard_output_offset() noexcept {
    return offset_of(1);
}
std::uint64_t standard_error_offset() noexcept {
    return offset_of(2);
}

} // namespace quill::unit_test::isolation
