// What guarded_stack_fallback.cpp needs of the platform: pages with a guard
// below them, and plain reservations for the unguarded stacks it carves.
#ifndef QUILL_SRC_FIBER_DETAIL_GUARDED_STACK_FALLBACK_HPP
#define QUILL_SRC_FIBER_DETAIL_GUARDED_STACK_FALLBACK_HPP

#include <cstddef>

namespace quill::fibers::detail {

// Platform calls (platform/*/guarded_stack.cpp).
// `size` bytes of readable, writable pages above one inaccessible page of
// `page` bytes, resident only once touched; returns the guard page's address,
// or null when the system refuses the mapping or its guard.
void* map_guarded_pages(std::size_t size, std::size_t page) noexcept;
// Gives back what map_guarded_pages returned, guard page included.
void unmap_guarded_pages(void* base, std::size_t size, std::size_t page) noexcept;
// `size` bytes of readable, writable pages starting at a multiple of `alignment` (a multiple of the
// page size), resident only once touched; null when the system refuses.
void* reserve_pages(std::size_t size, std::size_t alignment) noexcept;
// Gives back what reserve_pages returned.
void release_pages(void* base, std::size_t size) noexcept;

} // namespace quill::fibers::detail

#endif
