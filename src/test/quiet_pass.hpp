// The quiet way of a passing check (see quiet_pass_state): what the library
// tells it.
#ifndef QUILL_SRC_TEST_QUIET_PASS_HPP
#define QUILL_SRC_TEST_QUIET_PASS_HPP

#include <quill/test/framework.hpp>
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/tree/observer.hpp>

#include <cstdint>
#include <type_traits>

namespace quill::unit_test::impl {

// Passing checks take the full way again until a logged-nowhere pass shows
// that the quiet way holds: called on whatever may change who sees a pass.
inline void disarm_quiet_pass() noexcept {
    test_tools::tt_detail::quiet_pass.m_passed = nullptr;
}

// The results collector's count of passed checks of the unit a check now
// counts for, or null when that record is not kept at a fixed place.
std::uint32_t* passed_count_of_current_unit();

// The record of the observers that never look at checks (see below).
void mark_blind_to_assertions(test_observer const& to);
bool is_blind_to_assertions(test_observer const& to) noexcept;

// Registers one of the library's own observers. One whose type keeps
// test_observer's assertion_result never looks at checks, and is marked so
// here, from its type: its being registered keeps passing checks on the quiet
// way. One that overrides it is told of every check. Registering through
// here leaves no mark to forget nor to set wrongly.
template <class Observer>
void register_library_observer(Observer& to) {
    using kept = void (test_observer::*)(unit_test::assertion_result);
    if constexpr (std::is_same_v<decltype(&Observer::assertion_result), kept>)
        mark_blind_to_assertions(to);
    framework::register_observer(to);
}

} // namespace quill::unit_test::impl

#endif
