// The lock that guards wait queues, join state and the schedulers' shared
// queues. Threads contend for it, but only for a few instructions, so it
// spins (reading before writing), backs off and yields instead of blocking.
// Fibers never block on it: a suspending fiber hands it to the context switch,
// which releases it once the fiber has left its stack.
#ifndef QUILL_FIBER_DETAIL_SPINLOCK_TTAS_HPP
#define QUILL_FIBER_DETAIL_SPINLOCK_TTAS_HPP

#include <quill/detail/config.hpp>

#include <atomic>
#include <cstdint>

namespace quill::fibers::detail {

class QUILL_FIBERS_DECL spinlock_ttas {
public:
    spinlock_ttas() noexcept = default;
    spinlock_ttas(spinlock_ttas const&) = delete;
    spinlock_ttas& operator=(spinlock_ttas const&) = delete;

    void lock() noexcept {
        // Uncontended: one read, one exchange.
        if (m_state.load(std::memory_order_relaxed) == unlocked &&
            m_state.exchange(locked, std::memory_order_acquire) == unlocked)
            return;
        lock_contended_();
    }
    bool try_lock() noexcept {
        return m_state.load(std::memory_order_relaxed) == unlocked &&
               m_state.exchange(locked, std::memory_order_acquire) == unlocked;
    }
    void unlock() noexcept { m_state.store(unlocked, std::memory_order_release); }

private:
    static constexpr std::uint32_t unlocked = 1;
    static constexpr std::uint32_t locked = 0;

    void lock_contended_() noexcept;

    std::atomic<std::uint32_t> m_state{unlocked};
};

} // namespace quill::fibers::detail

#endif
