/*
 * Asks Windows for the page size in bytes; each call queries the system again.
 */
#include "context/platform/system_page_size.hpp"

#include <windows.h>

namespace quill::context::detail {

std::size_t system_page_size() {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwPageSize);
}

} // namespace quill::context::detail
