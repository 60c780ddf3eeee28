/*
 * Makes a zero-length sleep call and ignores its result.
 */
#include "fiber/detail/sleep_zero.hpp"

#include <time.h>

namespace quill::fibers::detail {

void sleep_zero() noexcept {
    timespec const none{0, 0};
    nanosleep(&none, nullptr);
}

} // namespace quill::fibers::detail
