// The page size, as the system reports it; asked once by stack_traits.
#ifndef QUILL_SRC_CONTEXT_PLATFORM_SYSTEM_PAGE_SIZE_HPP
#define QUILL_SRC_CONTEXT_PLATFORM_SYSTEM_PAGE_SIZE_HPP

#include <cstddef>

namespace quill::context::detail {

std::size_t system_page_size();

} // namespace quill::context::detail

#endif
