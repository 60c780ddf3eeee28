// The quiet way of a passing check (see quiet_pass_state): what the library
// tells it.
#ifndef QUILL_SRC_TEST_QUIET_PASS_HPP
#define QUILL_SRC_TEST_QUIET_PASS_HPP

#include <quill/test/framework.hpp>
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/tree/observer.hpp>

#include <cstdint>

namespace quill::unit_test::impl {

// Passing checks take the full way again until a logged-nowhere pass shows
// that the quiet way holds: called on whatever may change who sees a pass
// (an observer registered or removed, a logger's level, format, stream or
// formatter changed, a log entry begun). Who wants passes is what each
// observer and formatter declares (wants_passing_assertions).
inline void disarm_quiet_pass() noexcept {
    test_tools::tt_detail::quiet_pass.m_passed = nullptr;
}

// The results collector's count of passed checks of the unit a check now
// counts for, or null when that record is not kept at a fixed place.
std::uint32_t* passed_count_of_current_unit();

} // namespace quill::unit_test::impl

#endif
