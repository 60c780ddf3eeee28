// Fatal signals and termination requests. The fault signals have one
// handler in the process, the execution monitor's, which tells the last
// words of what no guarded call captures (see process_faults.hpp); the abort
// signal and the termination requests, which the monitor leaves alone, have
// handlers here, chained in front of whatever was installed before (the
// default action, a sanitizer, the user's). A request the process ignores
// (SIGHUP under nohup, SIGINT in a background job) stays ignored.
#include "test/run_end/fatal_faults.hpp"

#include "execution_monitor/process_faults.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <new>
#include <semaphore.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#endif

namespace quill::unit_test::framework::impl::fatal_faults {

namespace {

struct fatal_signal {
    int signo;
    char const* reason;
};

constexpr fatal_signal fatal_signals[] = {
    {SIGABRT, "aborted"},
    {SIGTERM, "terminated by signal SIGTERM"},
    {SIGINT, "terminated by signal SIGINT"},
    {SIGHUP, "terminated by signal SIGHUP"},
};
constexpr int signal_count = sizeof fatal_signals / sizeof fatal_signals[0];

last_words callback = nullptr;
struct sigaction previous[signal_count];
bool installed[signal_count];

int index_of(int signo) noexcept {
    for (int i = 0; i < signal_count; ++i)
        if (fatal_signals[i].signo == signo)
            return i;
    return -1;
}

// The handling from before takes over, put back in place: a signal that was
// sent (or raised, as abort does) is sent again, pending until this handler
// returns.
void pass_on(int i, siginfo_t const* info) noexcept {
    sigaction(fatal_signals[i].signo, &previous[i], nullptr);
    installed[i] = false;
    if (info == nullptr || info->si_code <= 0)
        raise(fatal_signals[i].signo);
}

extern "C" void quill_fatal_signal(int signo, siginfo_t* info, void*) {
    int const saved_errno = errno;
    int const i = index_of(signo);
    if (i < 0)
        return;
    if (last_words const f = callback)
        f(fatal_signals[i].reason);
    pass_on(i, info);
    errno = saved_errno;
}

} // namespace

void install(last_words on_fault) noexcept {
    ::quill::detail::monitor_platform::hold_process_handlers(on_fault);
    callback = on_fault;
    struct sigaction action = {};
    action.sa_sigaction = &quill_fatal_signal;
    // On the thread's handler stack, so that a stack overflow is heard too.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signal_count; ++i) {
        installed[i] = false;
        if (sigaction(fatal_signals[i].signo, nullptr, &previous[i]) != 0)
            continue;
        bool const ignored =
            (previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_IGN;
        if (!ignored)
            installed[i] = sigaction(fatal_signals[i].signo, &action, &previous[i]) == 0;
    }
    prepare_this_thread();
}

void remove() noexcept {
    for (int i = signal_count - 1; i >= 0; --i)
        if (installed[i])
            sigaction(fatal_signals[i].signo, &previous[i], nullptr);
    callback = nullptr;
    ::quill::detail::monitor_platform::release_process_handlers();
}

void prepare_this_thread() noexcept {
    ::quill::detail::monitor_platform::prepare_this_thread();
}

static_assert(sizeof(sem_t) <= 64 && alignof(sem_t) <= 16);

wakeup::wakeup() noexcept {
    sem_t* const semaphore = ::new (static_cast<void*>(m_storage)) sem_t;
    if (sem_init(semaphore, 0, 0) == 0)
        m_handle = semaphore;
}

wakeup::~wakeup() {
    if (m_handle != nullptr)
        sem_destroy(static_cast<sem_t*>(m_handle));
}

void wakeup::post() noexcept {
    if (m_handle != nullptr)
        sem_post(static_cast<sem_t*>(m_handle));
}

void wakeup::wait() noexcept {
    if (m_handle == nullptr) {
        pause_briefly();
        return;
    }
    while (sem_wait(static_cast<sem_t*>(m_handle)) != 0 && errno == EINTR) {
    }
}

namespace {
struct thread_exit_release {
    void (*release)(void*) = nullptr;
    void* what = nullptr;
    ~thread_exit_release() {
        if (release != nullptr)
            release(what);
    }
};
} // namespace

void release_at_thread_exit(void (*release)(void*), void* what) noexcept {
    static thread_local thread_exit_release at_exit;
    at_exit.release = release;
    at_exit.what = what;
}

void pause_briefly(unsigned microseconds) noexcept {
    timespec pause = {static_cast<time_t>(microseconds / 1000000),
                      static_cast<long>(microseconds % 1000000) * 1000};
    nanosleep(&pause, nullptr);
}

#if defined(__linux__)
namespace {
// The expedited form needs the process registered once; the global one
// needs nothing but is slower.
bool registered_for_barriers() noexcept {
    static bool const registered =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
}
} // namespace
#endif

void prepare_serialize_threads() noexcept {
#if defined(__linux__)
    static_cast<void>(registered_for_barriers());
#endif
}

void serialize_threads() noexcept {
#if defined(__linux__)
    if (registered_for_barriers() &&
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0) == 0)
        return;
#endif
    // Without it, stores reach the other processors within far less than
    // this. (A full fence by a read-modify-write, which every tool knows.)
    static std::atomic<int> fence_word{0};
    fence_word.fetch_add(0);
    for (int i = 0; i < 10; ++i)
        pause_briefly();
}

} // namespace quill::unit_test::framework::impl::fatal_faults
