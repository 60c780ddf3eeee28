// What the assertion tools and the run's end ask the log dispatcher beyond
// its public interface: whether an entry of a level would be written
// anywhere, so that passing checks nobody listens to skip formatting
// altogether; and the gate through which everything that writes to the logs
// passes, closed by whoever writes the end of the run.
#ifndef QUILL_SRC_TEST_LOG_LOG_DISPATCH_HPP
#define QUILL_SRC_TEST_LOG_LOG_DISPATCH_HPP

#include <quill/test/detail/log_enums.hpp>

namespace quill::unit_test::log_dispatch {

// True when an entry at `level` reaches some active logger, or when an entry
// is still in progress (the next entry then has to close it).
bool entry_matters(log_level level) noexcept;

// When no logger would write an entry at `level`, does what writing it would
// have done (each stream's formatting state is reset and the non-persistent
// context texts are dropped) and returns true; otherwise returns false and
// does nothing.
bool skip_entry(log_level level);

// One call into the dispatcher: open while the gate is, and counted as in
// flight so that closing the gate waits for it. On the thread that closed
// the gate it is always open.
class gate_pass {
public:
    gate_pass() noexcept;
    ~gate_pass();
    gate_pass(gate_pass const&) = delete;
    gate_pass& operator=(gate_pass const&) = delete;

    explicit operator bool() const noexcept { return m_open; }

private:
    bool m_open;
    bool m_counted;
};

// Makes the calling thread the only one that writes to the logs, once the
// calls in flight on other threads are over (or after a second, for a call
// that never ends).
void close_gate() noexcept;
// Lets every thread write again: the end was the end of one run of several.
void reopen_gate() noexcept;
// The calling thread will not come back from the calls it is in (it is
// dying in a signal handler): they are not waited for.
void abandon_calls_of_this_thread() noexcept;

} // namespace quill::unit_test::log_dispatch

#endif
