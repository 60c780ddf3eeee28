#include "test/log/log_dispatch.hpp"

#include "test/framework_state.hpp"
#include "test/log/log_dispatch_state.hpp"
#include "test/run_end/fatal_faults.hpp"

#include <atomic>
#include <cstddef>

namespace quill::unit_test {

namespace log_dispatch {

namespace {

// Each thread counts its calls in flight in a slot of its own; one that
// finds no free slot counts in the shared one, with full fences.
constexpr std::size_t slot_count = 256;
call_slot slots[slot_count];

// Gives the slot back when its thread ends.
// At the end of the thread that took it.
void release_slot(void* taken) noexcept {
    auto* const slot = static_cast<call_slot*>(taken);
    if (slot != nullptr && slot != &shared_slot) {
        slot->depth.store(0, std::memory_order_release);
        slot->taken.store(false, std::memory_order_release);
    }
    // Calls made later in the thread's end count in the shared slot.
    slot_of_this_thread = &shared_slot;
}

// Whether the logger writes an entry at `level`: the entries of passing checks
// only when its formatter wants them (a JUnit document below level "all"
// records none, though its logger sees every event).
bool writes(logger_slot const& slot, log_level level) {
    if (level < slot.threshold())
        return false;
    return level != level_success || slot.m_formatter->wants_passing_assertions();
}

} // namespace

std::type_info const* failed_formatter = nullptr;
call_slot shared_slot;
std::atomic<bool> gate_closed{false};
__thread call_slot* slot_of_this_thread __attribute__((tls_model("initial-exec"))) = nullptr;
__thread bool gate_closed_by_this_thread __attribute__((tls_model("initial-exec"))) = false;

// A thread's first call: it runs test code, so a fault on it (a stack
// overflow too) must reach the handlers that write the end; and it takes a
// slot.
call_slot* first_call_of_this_thread() noexcept {
    framework::impl::fatal_faults::prepare_this_thread();
    call_slot* found = &shared_slot;
    for (call_slot& slot : slots) {
        bool expected = false;
        if (!slot.taken.load(std::memory_order_relaxed) &&
            slot.taken.compare_exchange_strong(expected, true)) {
            found = &slot;
            break;
        }
    }
    framework::impl::fatal_faults::release_at_thread_exit(&release_slot, found);
    slot_of_this_thread = found;
    return found;
}

void gate_pass::enter_shared() noexcept {
    shared_slot.depth.fetch_add(1);
    if (gate_closed.load()) {
        shared_slot.depth.fetch_sub(1);
        m_open = false;
        return;
    }
    m_slot = &shared_slot;
}

void abandon_calls_of_this_thread() noexcept {
    call_slot* const slot = slot_of_this_thread;
    // The shared slot's count is others' too: what this thread holds there is
    // not known, and is waited for no longer than the close allows.
    if (slot != nullptr && slot != &shared_slot)
        slot->depth.store(0, std::memory_order_release);
}

namespace {

bool calls_in_flight() noexcept {
    call_slot const* const own = slot_of_this_thread;
    for (call_slot const& slot : slots)
        if (&slot != own && slot.depth.load(std::memory_order_acquire) > 0)
            return true;
    return shared_slot.depth.load() > 0;
}

} // namespace

void close_gate() noexcept {
    abandon_calls_of_this_thread();
    gate_closed_by_this_thread = true;
    gate_closed.store(true);
    framework::impl::fatal_faults::serialize_threads();
    for (int waited = 0; calls_in_flight() && waited < 1000; ++waited)
        framework::impl::fatal_faults::pause_briefly();
}

void reopen_gate() noexcept {
    gate_closed_by_this_thread = false;
    gate_closed.store(false);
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

bool writes_passes() noexcept {
    log_dispatch_state const& s = state();
    for (std::size_t i : s.m_active)
        if (writes(s.m_slots[i], level_success))
            return true;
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
