#include "test/log/log_dispatch.hpp"

#include "test/framework_state.hpp"
#include "test/log/log_dispatch_state.hpp"
#include "test/run_end/fatal_faults.hpp"

#include <atomic>
#include <cstddef>

namespace quill::unit_test {

namespace log_dispatch {

namespace {

// Calls in flight on every thread but the one that closed the gate.
std::atomic<int> in_flight{0};
std::atomic<bool> closed{false};
// Initial-exec: read and written in signal handlers.
thread_local int calls_of_this_thread __attribute__((tls_model("initial-exec"))) = 0;
thread_local bool closed_by_this_thread __attribute__((tls_model("initial-exec"))) = false;
// A thread that writes to the log runs test code: a fault on it, a stack
// overflow too, must reach the handlers that write the end.
thread_local bool thread_prepared = false;

// Whether the logger writes an entry at `level`: the entries of passing checks
// only when its formatter wants them (a JUnit document below level "all"
// records none, though its logger sees every event).
bool writes(logger_slot const& slot, log_level level) {
    if (level < slot.threshold())
        return false;
    return level != level_success || slot.m_formatter->wants_passing_assertions();
}

} // namespace

gate_pass::gate_pass() noexcept : m_open(true), m_counted(false) {
    if (!thread_prepared) {
        thread_prepared = true;
        framework::impl::fatal_faults::prepare_this_thread();
    }
    if (closed_by_this_thread)
        return;
    in_flight.fetch_add(1);
    ++calls_of_this_thread;
    if (closed.load()) {
        --calls_of_this_thread;
        in_flight.fetch_sub(1);
        m_open = false;
        return;
    }
    m_counted = true;
}

gate_pass::~gate_pass() {
    if (!m_counted)
        return;
    --calls_of_this_thread;
    in_flight.fetch_sub(1);
}

void abandon_calls_of_this_thread() noexcept {
    in_flight.fetch_sub(calls_of_this_thread);
    calls_of_this_thread = 0;
}

void close_gate() noexcept {
    abandon_calls_of_this_thread();
    closed_by_this_thread = true;
    closed.store(true);
    for (int waited = 0; in_flight.load() > 0 && waited < 1000; ++waited)
        framework::impl::fatal_faults::pause_briefly();
}

void reopen_gate() noexcept {
    closed_by_this_thread = false;
    closed.store(false);
}

bool entry_matters(log_level level) noexcept {
    gate_pass const pass;
    if (!pass)
        return false;
    log_dispatch_state& s = state();
    for (std::size_t i : s.m_active) {
        logger_slot const& slot = s.m_slots[i];
        if (slot.m_entry_in_progress || writes(slot, level))
            return true;
    }
    return false;
}

bool skip_entry(log_level level) {
    gate_pass const pass;
    if (!pass)
        return true;
    log_dispatch_state& s = state();
    for (std::size_t i : s.m_active) {
        logger_slot const& slot = s.m_slots[i];
        if (slot.m_entry_in_progress || writes(slot, level))
            return false;
    }
    for (std::size_t i : s.m_active)
        s.m_slots[i].m_saver->restore();
    framework::impl::drop_transient_contexts(framework::impl::framework_state::instance());
    return true;
}

} // namespace log_dispatch

} // namespace quill::unit_test
