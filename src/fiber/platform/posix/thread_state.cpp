// POSIX: a thread-local object whose destructor runs the exit hook; the C++
// run-time destroys thread-locals in reverse order of construction, so the
// library's state outlives what fibers create later.
#include "fiber/detail/thread_state.hpp"

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace quill::fibers::detail {

// Initial-exec: the general model would cost a call into the dynamic linker
// on each access.
__thread thread_state posix_thread_state __attribute__((tls_model("initial-exec")));

namespace {

struct exit_hook {
    void (*at_exit)(thread_state&) = nullptr;
    ~exit_hook() {
        if (!at_exit)
            return;
        // The process's first thread destroys its thread-locals in exit()
        // (also on the return from main), before the atexit handlers; other
        // threads when they end. (A first thread that calls pthread_exit
        // counts as the process ending too.)
        posix_thread_state.process_ending = getpid() == static_cast<pid_t>(syscall(SYS_gettid));
        at_exit(posix_thread_state);
    }
};

} // namespace

void call_at_thread_exit(void (*at_exit)(thread_state&)) noexcept {
    thread_local exit_hook hook;
    hook.at_exit = at_exit;
}

} // namespace quill::fibers::detail
