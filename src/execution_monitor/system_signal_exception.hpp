// A captured processor or system fault (or an exceeded time limit), thrown by
// value out of the guarded call and turned into a failure by report().
#ifndef QUILL_SRC_TEST_MONITOR_SYSTEM_SIGNAL_EXCEPTION_HPP
#define QUILL_SRC_TEST_MONITOR_SYSTEM_SIGNAL_EXCEPTION_HPP

#include "execution_monitor/monitor_platform.hpp"

#include <quill/test/execution_monitor.hpp>

#include <cstdint>

namespace quill::detail {

class system_signal_exception {
public:
    explicit system_signal_exception(execution_monitor* monitor) noexcept : m_monitor(monitor) {}

    // Runs while the fault is dispatched; stores it when it is to be captured.
    monitor_platform::fault_action filter(monitor_platform::fault_info const& fault) noexcept;
    [[noreturn]] void report() const;

    void set_timed_out() noexcept { m_timed_out = true; }

private:
    execution_monitor* m_monitor;
    std::uint32_t m_code = 0;
    bool m_address_known = false;
    void* m_fault_address = nullptr;
    bool m_read = false;
    bool m_timed_out = false;
};

} // namespace quill::detail

#endif
