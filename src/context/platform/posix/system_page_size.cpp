#include "context/platform/system_page_size.hpp"

#include <unistd.h>

namespace quill::context::detail {

std::size_t system_page_size() {
    long const size = ::sysconf(_SC_PAGESIZE);
    // POSIX guarantees the value; 4 KiB is the x86-64 page should it ever fail.
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

} // namespace quill::context::detail
