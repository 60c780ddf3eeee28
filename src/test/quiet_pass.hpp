// The quiet way of a passing check (see quiet_pass_state): who hears of a
// passing check, derived in one place from what the observers and the log's
// loggers declare, and when the quiet way may be taken.
#ifndef QUILL_SRC_TEST_QUIET_PASS_HPP
#define QUILL_SRC_TEST_QUIET_PASS_HPP

#include <quill/test/tools/detail/fwd.hpp>

#include <cstdint>

namespace quill::unit_test::framework::impl {
class framework_state;
}

namespace quill::unit_test::impl {

// Who hears of passing checks may have changed: called by the two registries
// of those who declare it, the observer list (an observer registered or
// removed) and the log (a logger added, removed, enabled, or its level
// changed). Passing checks take the full way until the audience, derived
// again from the declarations, is found empty on a pass.
inline void pass_audience_changed() noexcept;

// A passing check has more to do for a while than be counted: a context text
// waits for the next entry, or an entry was begun and may be left open. The
// next pass takes the full way, which finishes that work.
inline void quiet_pass_interrupted() noexcept {
    test_tools::tt_detail::quiet_pass.m_passed = nullptr;
}

// After a pass that no logger wrote: when nobody else hears of passes either
// and no work is pending, the next passes of the running unit take the quiet
// way.
void arm_quiet_pass(framework::impl::framework_state& state);

// The results collector's count of passed checks of the unit a check now
// counts for, or null when that record is not kept at a fixed place.
std::uint32_t* passed_count_of_current_unit();

namespace detail {
// False while the audience must be derived again (see pass_audience_changed).
extern bool pass_audience_known;
} // namespace detail

inline void pass_audience_changed() noexcept {
    detail::pass_audience_known = false;
    test_tools::tt_detail::quiet_pass.m_passed = nullptr;
}

} // namespace quill::unit_test::impl

#endif
