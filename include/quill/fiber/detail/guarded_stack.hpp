// Stacks with an inaccessible guard below them: an overrun faults at the
// guard instead of writing into whatever lies below, and only the pages a
// fiber touches become resident.
#ifndef QUILL_FIBER_DETAIL_GUARDED_STACK_HPP
#define QUILL_FIBER_DETAIL_GUARDED_STACK_HPP

#include <quill/context/stack_context.hpp>
#include <quill/detail/config.hpp>

#include <cstddef>

namespace quill::fibers::detail {

// The bytes of guard below every guarded stack (64 KiB, whole pages).
QUILL_FIBERS_DECL std::size_t guard_size() noexcept;

// `size` usable bytes (a multiple of the page size) above a guard, at any
// count where the system gives guards inside one reservation at no cost
// (Windows; Linux 6.13 and later, with guard markers). Elsewhere each stack
// is a mapping of its own, and once the process holds 16,384 of them (4,096
// under ThreadSanitizer) or the system refuses one more, `guard_required`
// throws (fiber_error past the budget, std::bad_alloc on a refusal), and
// otherwise the stack comes unguarded (guarded_stack_fallback.cpp), its size
// then 16 bytes short of `size` (not a whole number of pages), which tells
// release_guarded_stack (and the pool) which kind it is. Out of memory throws
// std::bad_alloc.
QUILL_FIBERS_DECL quill::context::stack_context allocate_guarded_stack(std::size_t size,
                                                                       bool guard_required);

// Gives back a stack of allocate_guarded_stack, its guard included.
QUILL_FIBERS_DECL void release_guarded_stack(quill::context::stack_context const& stack) noexcept;

} // namespace quill::fibers::detail

#endif
