#include "test/quiet_pass.hpp"

#include "test/framework_state.hpp"
#include "test/log/log_dispatch.hpp"
#include <quill/test/results_collector.hpp>
#include <quill/test/tree/observer.hpp>

namespace quill::unit_test::impl {

namespace detail {
bool pass_audience_known = false;
} // namespace detail

namespace {

// Whether the results collector's count is all that a passing check changes:
// the collector is registered, no other observer declared that it wants
// passes, and no logger writes them.
bool pass_audience_is_the_count = false;

bool derive_pass_audience(framework::impl::framework_state const& state) {
    bool counted = false;
    for (auto const& entry : state.observers.entries()) {
        if (entry.observer == &results_collector_t::instance())
            counted = true;
        else if (entry.wants_passes)
            return false;
    }
    return counted && !log_dispatch::writes_passes();
}

} // namespace

void arm_quiet_pass(framework::impl::framework_state& state) {
    if (!detail::pass_audience_known) {
        pass_audience_is_the_count = derive_pass_audience(state);
        detail::pass_audience_known = true;
    }
    if (!pass_audience_is_the_count || !state.contexts.empty())
        return;
    if (std::uint32_t* passed = passed_count_of_current_unit()) {
        auto& quiet = test_tools::tt_detail::quiet_pass;
        quiet.m_unit = state.current_unit;
        quiet.m_current_unit = &state.current_unit;
        quiet.m_in_progress = &state.in_progress;
        quiet.m_passed = passed;
    }
}

} // namespace quill::unit_test::impl
