/*
 * Offers the rest of the time slice to ready threads.
 */
#include "fiber/detail/sleep_zero.hpp"

#include <windows.h>

namespace quill::fibers::detail {

void sleep_zero() noexcept {
    Sleep(0);
}

} // namespace quill::fibers::detail
