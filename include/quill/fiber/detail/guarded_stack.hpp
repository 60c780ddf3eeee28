// Stacks mapped straight from the system with an inaccessible guard page
// below them: an overrun faults at the guard page instead of writing into
// whatever lies below, and only the pages a fiber touches become resident.
#ifndef QUILL_FIBER_DETAIL_GUARDED_STACK_HPP
#define QUILL_FIBER_DETAIL_GUARDED_STACK_HPP

#include <quill/context/stack_context.hpp>
#include <quill/detail/config.hpp>

#include <cstddef>

namespace quill::fibers::detail {

// Maps `size` usable bytes (a multiple of the page size) with a guard page
// below. When the system refuses the mapping or its guard (on Linux: the
// process's mapping count limit is reached), `guard_required` throws
// std::bad_alloc; otherwise the stack comes unguarded (guarded_stack_fallback.cpp), and its
// size is then 16 bytes short of `size` (not a whole number of pages), which
// tells release_guarded_stack (and the pool) which kind it is. Out of memory
// throws std::bad_alloc.
QUILL_FIBERS_DECL quill::context::stack_context allocate_guarded_stack(std::size_t size,
                                                                       bool guard_required);

// Gives back a stack of allocate_guarded_stack, its guard page included.
QUILL_FIBERS_DECL void release_guarded_stack(quill::context::stack_context const& stack) noexcept;

} // namespace quill::fibers::detail

#endif
