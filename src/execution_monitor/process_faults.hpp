// The faults of the whole process that the execution monitor's handlers are
// the first to see, and the process's last words for those that no guarded
// call captures. POSIX: the fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP) have one handler, the monitor's; a fault goes to the innermost
// guarded call of its thread, then to the last words, then to the handling
// that was there before. Windows: the monitor's vectored handler takes a
// stack overflow (the frame walk has no stack left to run on); one that no
// call captures goes to the last words, then ends the process with the
// overflow's code. The test framework's run end sets the last words for a
// run; a program that only uses the monitor has none.
#ifndef QUILL_SRC_EXECUTION_MONITOR_PROCESS_FAULTS_HPP
#define QUILL_SRC_EXECUTION_MONITOR_PROCESS_FAULTS_HPP

namespace quill::detail::monitor_platform {

// Called on the dying thread, inside the signal handler or the exception
// handler, with a text naming the fault (static storage): it may only hand
// the work to another thread and wait for it. SIGTRAP has none and is not
// told.
using last_words = void (*)(char const* reason) noexcept;

// Installs the handlers (as a handler_hold does, without a handler stack)
// and sets the last words until the release.
void hold_process_handlers(last_words on_fault) noexcept;
void release_process_handlers() noexcept;

// Gives the calling thread what the handlers need to run after it overflowed
// its stack, until the thread ends: POSIX, a handler stack, unless the thread
// has one of its own already (a sanitizer's, the user's); Windows, a stack
// guarantee. Once per thread; the monitor's guarded calls then use it.
void prepare_this_thread() noexcept;

} // namespace quill::detail::monitor_platform

#endif
