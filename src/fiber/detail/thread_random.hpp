// A cheap random engine per thread, seeded once from the system, for the
// spinlock's backoff and the choice of a victim to steal from.
#ifndef QUILL_SRC_FIBER_DETAIL_THREAD_RANDOM_HPP
#define QUILL_SRC_FIBER_DETAIL_THREAD_RANDOM_HPP

#include <random>

namespace quill::fibers::detail {

std::minstd_rand& thread_random_engine();

} // namespace quill::fibers::detail

#endif
