/*
 * Decides whether an entry of a given level concerns any active logger, going by each slot's
 * threshold and its entry in progress. Both functions share that test, but only skip_entry changes
 * state.
 */
#include "test/log/log_dispatch.hpp"

#include "test/framework_state.hpp"
#include "test/log/log_dispatch_state.hpp"

#include <cstddef>

namespace quill::unit_test {

namespace log_dispatch {

bool entry_matters(log_level level) noexcept {
    log_dispatch_state& s = state();
    for (std::size_t i : s.m_active) {
        logger_slot const& slot = s.m_slots[i];
        if (slot.m_entry_in_progress || level >= slot.threshold())
            return true;
    }
    return false;
}

bool skip_entry(log_level level) {
    log_dispatch_state& s = state();
    for (std::size_t i : s.m_active) {
        logger_slot const& slot = s.m_slots[i];
        if (slot.m_entry_in_progress || level >= slot.threshold())
            return false;
    }
    // Reached only when every active logger declined or none is active; the transient context
    // texts are dropped in both cases.
    for (std::size_t i : s.m_active)
        s.m_slots[i].m_saver->restore();
    framework::impl::drop_transient_contexts(framework::impl::framework_state::instance());
    return true;
}

} // namespace log_dispatch

} // namespace quill::unit_test
