// The floating-point control state of the calling thread: rounding,
// precision, flush-to-zero, denormals-are-zero and the trap masks of SSE
// (MXCSR) and of the x87 unit. A monitored call puts it back however it ends:
// leaving a signal handler by a jump skips the restore the kernel would make,
// and a call's own changes should not leak into its caller.
#ifndef QUILL_SRC_EXECUTION_MONITOR_FP_CONTROL_STATE_HPP
#define QUILL_SRC_EXECUTION_MONITOR_FP_CONTROL_STATE_HPP

#include <cstdint>

namespace quill::detail {

class fp_control_state {
public:
    fp_control_state() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ __volatile__("stmxcsr %0" : "=m"(m_mxcsr));
        __asm__ __volatile__("fnstcw %0" : "=m"(m_x87_control));
#endif
    }
    ~fp_control_state() {
#if defined(__x86_64__) || defined(__i386__)
        // The control bits only: pending exception flags are status, and the
        // trap guard has just cleared them.
        std::uint32_t mxcsr = 0;
        __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
        mxcsr = (mxcsr & mxcsr_flags) | (m_mxcsr & ~mxcsr_flags);
        __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
        __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(m_x87_control));
#endif
    }
    fp_control_state(fp_control_state const&) = delete;
    fp_control_state& operator=(fp_control_state const&) = delete;

private:
    static constexpr std::uint32_t mxcsr_flags = 0x3F;
    std::uint32_t m_mxcsr = 0;
    std::uint16_t m_x87_control = 0;
};

} // namespace quill::detail

#endif
