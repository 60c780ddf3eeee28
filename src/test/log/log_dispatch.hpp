// What the assertion tools and the run's end ask the log dispatcher beyond
// its public interface: whether an entry of a level would be written
// anywhere, so that passing checks nobody listens to skip formatting
// altogether; and the gate through which everything that writes to the logs
// passes, closed by whoever writes the end of the run.
#ifndef QUILL_SRC_TEST_LOG_LOG_DISPATCH_HPP
#define QUILL_SRC_TEST_LOG_LOG_DISPATCH_HPP

#include <quill/test/detail/log_enums.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include <atomic>
#include <typeinfo>

namespace quill::unit_test::log_dispatch {

// True when an entry at `level` reaches some active logger, or when an entry
// is still in progress (the next entry then has to close it).
bool entry_matters(log_level level) noexcept;

// When no logger would write an entry at `level`, does what writing it would
// have done (each stream's formatting state is reset and the non-persistent
// context texts are dropped) and returns true; otherwise returns false and
// does nothing.
bool skip_entry(log_level level);

// Whether some active logger writes the entries of passing checks (what the
// quiet way of a pass asks; see test/quiet_pass.hpp).
bool writes_passes() noexcept;

// Where a thread counts its calls into the dispatcher (see log_dispatch.cpp).
struct alignas(64) call_slot {
    std::atomic<int> depth{0};
    std::atomic<bool> taken{false};
};
extern call_slot shared_slot;
extern std::atomic<bool> gate_closed;
// Plain thread-local storage (no initialisation to check for on each use);
// initial-exec: read and written in signal handlers.
extern __thread call_slot* slot_of_this_thread __attribute__((tls_model("initial-exec")));
extern __thread bool gate_closed_by_this_thread __attribute__((tls_model("initial-exec")));
call_slot* first_call_of_this_thread() noexcept;

// One call into the dispatcher: open while the gate is, and counted as in
// flight so that closing the gate waits for it. On the thread that closed
// the gate it is always open. Passed on every call, so it costs two plain
// stores and a load: each thread counts in a slot of its own, and the thread
// that closes the gate pays instead (close_gate).
class gate_pass {
public:
    gate_pass() noexcept {
        if (gate_closed_by_this_thread)
            return;
        call_slot* slot = slot_of_this_thread;
        if (slot == nullptr)
            slot = first_call_of_this_thread();
        if (slot == &shared_slot) {
            enter_shared();
            return;
        }
        slot->depth.store(slot->depth.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
        // Kept in this order by the compiler; the closing thread's barrier
        // orders them for the processor.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (gate_closed.load(std::memory_order_relaxed)) {
            slot->depth.store(slot->depth.load(std::memory_order_relaxed) - 1,
                              std::memory_order_relaxed);
            m_open = false;
            return;
        }
        m_slot = slot;
    }
    ~gate_pass() {
        if (m_slot == nullptr)
            return;
        if (m_slot == &shared_slot)
            m_slot->depth.fetch_sub(1);
        else
            m_slot->depth.store(m_slot->depth.load(std::memory_order_relaxed) - 1,
                                std::memory_order_release);
    }
    gate_pass(gate_pass const&) = delete;
    gate_pass& operator=(gate_pass const&) = delete;

    explicit operator bool() const noexcept { return m_open; }

private:
    void enter_shared() noexcept;

    bool m_open = true;
    call_slot* m_slot = nullptr; // where the call is counted, or null
};

// The type of the formatter that threw last while the dispatcher called it,
// for the report of that failure (null once it is taken).
extern std::type_info const* failed_formatter;

// Makes the calling thread the only one that writes to the logs, once the
// calls in flight on other threads are over (or after a second, for a call
// that never ends).
void close_gate() noexcept;
// Lets every thread write again: the end was the end of one run of several.
void reopen_gate() noexcept;
// The calling thread will not come back from the calls it is in (it is
// dying in a signal handler): they are not waited for.
void abandon_calls_of_this_thread() noexcept;

// What a child process's log was told within a case (an isolated run),
// told again to this process's loggers, each taking what its level lets
// through as it would have taken the original calls.
namespace replay {
void unit_aborted(test_unit const& tu);
void unit_timed_out(test_unit const& tu);
void exception_start(log_checkpoint_data const& checkpoint, execution_exception const& ex);
void exception_finish();
void entry_start(log_entry_data const& entry, unit_test_log_formatter::log_entry_types kind);
void entry_value(cstring value);
void entry_finish();
void context_start(log_level level);
void context(log_level level, cstring text);
void context_finish(log_level level);
// What the case wrote to its standard output and error.
void captured_output(test_unit const& tu, cstring out, cstring err);
} // namespace replay

} // namespace quill::unit_test::log_dispatch

#endif
