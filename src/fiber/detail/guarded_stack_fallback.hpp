// What guarded_stack_fallback.cpp needs of the platform: reservations from
// which it carves stacks with guards between them, and, where a guard inside
// a reservation is not to be had, pages with a guard below them mapped one
// stack at a time.
#ifndef QUILL_SRC_FIBER_DETAIL_GUARDED_STACK_FALLBACK_HPP
#define QUILL_SRC_FIBER_DETAIL_GUARDED_STACK_FALLBACK_HPP

#include <cstddef>

namespace quill::fibers::detail {

// Platform calls (platform/*/guarded_stack.cpp).

// Whether install_guard works: guards inside one reservation cost the system
// nothing per guard (Windows: pages never committed; Linux 6.13 and later:
// guard markers). Asked once.
bool guards_inside_reservations() noexcept;
// `size` bytes starting at a multiple of `alignment` (a multiple of the page
// size), made usable by commit_pages; null when the system refuses.
void* reserve_pages(std::size_t size, std::size_t alignment) noexcept;
// Makes `size` bytes of a reservation readable and writable, resident only
// once touched; false when the system refuses.
bool commit_pages(void* base, std::size_t size) noexcept;
// Makes `size` bytes of a reservation, not committed, an inaccessible guard;
// false when the system cannot.
bool install_guard(void* base, std::size_t size) noexcept;
// Gives back what reserve_pages returned.
void release_pages(void* base, std::size_t size) noexcept;

// One stack's own mapping: `size` bytes of readable, writable pages above
// `guard` inaccessible bytes, resident only once touched; returns the lowest
// address, or null when the system refuses the mapping or its guard.
void* map_guarded_pages(std::size_t size, std::size_t guard) noexcept;
// Gives back what map_guarded_pages returned, guard included.
void unmap_guarded_pages(void* base, std::size_t size, std::size_t guard) noexcept;

} // namespace quill::fibers::detail

#endif
