/*
 * Gives each thread its own random engine, seeded from the system's random device on first use, so
 * drawing numbers needs no lock.
 */
#include "fiber/detail/thread_random.hpp"

namespace quill::fibers::detail {

std::minstd_rand& thread_random_engine() {
    thread_local std::minstd_rand engine = [] {
        std::random_device device;
        auto seed = static_cast<std::minstd_rand::result_type>(device() % 2147483647u);
        // minstd_rand needs a seed in [1, 2^31 - 2].
        return std::minstd_rand(seed == 0 ? 1 : seed);
    }();
    return engine;
}

} // namespace quill::fibers::detail
