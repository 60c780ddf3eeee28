/*
 * Supplies the stack size limits as fixed constants and the page size as a value obtained from the
 * system.
 */
#include <quill/context/stack_traits.hpp>

#include "context/platform/system_page_size.hpp"

#include <mutex>

namespace quill::context {

bool stack_traits::is_unbounded() noexcept {
    return true;
}

// Concurrent first callers wait for a single query and later calls return the stored value. Should
// the query throw, the next call tries again.
std::size_t stack_traits::page_size() {
    static std::once_flag once;
    static std::size_t size = 0;
    std::call_once(once, [] { size = detail::system_page_size(); });
    return size;
}

std::size_t stack_traits::default_size() noexcept {
    return 128 * 1024;
}

std::size_t stack_traits::minimum_size() noexcept {
    return 8 * 1024;
}

std::size_t stack_traits::maximum_size() noexcept {
    return std::size_t(1) << 30;
}

stack_traits& stack_traits::operator=(stack_traits const&) noexcept {
    return *this;
}

stack_traits& stack_traits::operator=(stack_traits&&) noexcept {
    return *this;
}

} // namespace quill::context
