#include "fiber/detail/cpu_relax.hpp"
#include "fiber/detail/sleep_zero.hpp"
#include "fiber/detail/thread_random.hpp"

#include <quill/fiber/detail/spinlock_ttas.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>

namespace quill::fibers::detail {

void spinlock_ttas::lock_contended_() noexcept {
    std::uint32_t collisions = 0;
    for (;;) {
        std::uint32_t tests = 0;
        // Read without writing while it is held, so that waiters share the
        // cache line instead of bouncing it.
        while (m_state.load(std::memory_order_relaxed) == locked) {
            if (tests < 32) {
                cpu_relax();
                ++tests;
            } else if (tests < 64) {
                sleep_zero();
                ++tests;
            } else {
                std::this_thread::yield();
            }
        }
        if (m_state.exchange(locked, std::memory_order_acquire) == unlocked)
            return;
        // Lost the race: back off for a random, exponentially growing while.
        std::uniform_int_distribution<std::uint32_t> pauses(
            0, std::uint32_t{1} << std::min<std::uint32_t>(collisions, 16));
        for (std::uint32_t n = pauses(thread_random_engine()); n != 0; --n)
            cpu_relax();
        ++collisions;
    }
}

} // namespace quill::fibers::detail
