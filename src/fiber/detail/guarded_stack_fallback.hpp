// Unguarded stacks for when the system refuses guard pages; shared by the
// platforms' guarded stacks.
#ifndef QUILL_SRC_FIBER_DETAIL_GUARDED_STACK_FALLBACK_HPP
#define QUILL_SRC_FIBER_DETAIL_GUARDED_STACK_FALLBACK_HPP

#include <quill/context/stack_context.hpp>

#include <cstddef>

namespace quill::fibers::detail {

// An unguarded stack is this much shorter than asked, so that its size is
// not a whole number of pages.
constexpr std::size_t unguarded_size_mark = 16;

// False once the process holds its budget of guarded stacks, or while recent
// refusals say that mapping would fail again.
bool guard_worth_trying() noexcept;
// An unguarded stack of `size` bytes (a multiple of the page size) carved
// from a shared reservation; `refused`: the system has just refused a guard.
quill::context::stack_context allocate_unguarded_stack(std::size_t size, bool refused);
// The system refused a mapping or its guard: std::bad_alloc when the guard
// is required, otherwise an unguarded stack.
quill::context::stack_context guard_refused(std::size_t size, bool guard_required);
// The stack above the guard page at `base`, counted as guarded.
quill::context::stack_context guarded_stack_at(void* base, std::size_t page,
                                               std::size_t size) noexcept;
// Frees `stack` if it is an unguarded one (true); otherwise uncounts it and
// returns false, and the caller unmaps it, guard page included.
bool release_unguarded_stack(quill::context::stack_context const& stack, std::size_t page) noexcept;

// Platform calls (platform/*/guarded_stack.cpp): `size` bytes of readable,
// writable pages starting at a multiple of `alignment` (a multiple of the
// page size), resident only once touched; null when the system refuses.
void* reserve_pages(std::size_t size, std::size_t alignment) noexcept;
// Gives back what reserve_pages returned.
void release_pages(void* base, std::size_t size) noexcept;

} // namespace quill::fibers::detail

#endif
