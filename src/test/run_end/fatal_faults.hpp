// The platform's ways for a process to die: fatal signals, the abort signal
// and the termination requests on POSIX (SIGTERM, SIGINT, SIGHUP); unhandled
// exceptions, the abort signal, SIGTERM and the console's control events on
// Windows. While installed, each first calls the given function with a text
// naming it (static storage), then goes on to the handling that was there
// before, so that the process still ends as it would have (a termination
// request by its signal again, for the exit status the sender expects).
//
// The function is called on the dying thread, in a signal handler or an
// exception filter, possibly on a small handler stack and with the heap's
// lock held: it may only hand the work to another thread and wait for it.
#ifndef QUILL_SRC_TEST_RUN_END_FATAL_FAULTS_HPP
#define QUILL_SRC_TEST_RUN_END_FATAL_FAULTS_HPP

namespace quill::unit_test::framework::impl::fatal_faults {

using last_words = void (*)(char const* reason) noexcept;

void install(last_words on_fault) noexcept;
void remove() noexcept;

// Gives the calling thread what the handlers need to run after it overflowed
// its stack (a handler stack of its own on POSIX; on Windows the system's own
// reserve serves, and only the run's thread gets a stack guarantee, when the
// hooks are installed); once per thread, kept until the thread ends.
void prepare_this_thread() noexcept;

// Calls `release(what)` when the calling thread ends; once per thread (a
// later call replaces what is released). Not a C++ thread_local destructor:
// under MinGW those run in the middle of the thread's teardown, where a
// thread that still runs fibers then can leave the heap locked.
void release_at_thread_exit(void (*release)(void*), void* what) noexcept;

// A count that one thread waits on and any context posts to, signal handlers
// included.
class wakeup {
public:
    wakeup() noexcept;
    ~wakeup();
    wakeup(wakeup const&) = delete;
    wakeup& operator=(wakeup const&) = delete;

    void post() noexcept;
    void wait() noexcept;

private:
    // The platform's object, kept here (a POSIX semaphore) or a handle to
    // it; null when it could not be made.
    void* m_handle = nullptr;
    alignas(16) unsigned char m_storage[64];
};

// Sleeps about a millisecond (or the microseconds given, where the platform
// can sleep that short); callable from a signal handler.
void pause_briefly(unsigned microseconds = 1000) noexcept;

// A full memory barrier on every running thread of the process: what any
// thread stored before is seen by the caller afterwards, and what the caller
// stored before is seen by every thread's next load.
void serialize_threads() noexcept;
// Makes serialize_threads ready while the process may still have one thread:
// getting ready later, with threads running, can take the kernel tens of
// milliseconds (each child of an isolated run would pay it).
void prepare_serialize_threads() noexcept;

} // namespace quill::unit_test::framework::impl::fatal_faults

#endif
