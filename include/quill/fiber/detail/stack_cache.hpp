// A per-thread cache of the stacks that ended fibers gave back, so that a new
// fiber reuses a stack that is already mapped and warm instead of paying the
// allocator, the system and fresh page faults again. Stacks are kept per
// (size, release function); the thread's exit hook gives every kept stack
// back through its release function.
#ifndef QUILL_FIBER_DETAIL_STACK_CACHE_HPP
#define QUILL_FIBER_DETAIL_STACK_CACHE_HPP

#include <quill/context/stack_context.hpp>
#include <quill/detail/config.hpp>

#include <cstddef>

namespace quill::fibers::detail {

// Gives a stack back to the allocator it came from.
using stack_release = void (*)(quill::context::stack_context const& stack) noexcept;

// A cached stack of exactly `size` bytes that `release` would give back; a
// stack with a null top when there is none.
QUILL_FIBERS_DECL quill::context::stack_context take_cached_stack(std::size_t size,
                                                                  stack_release release) noexcept;

// Keeps `stack` for reuse; false when the calling thread's cache is full or
// closed, and the caller releases it.
QUILL_FIBERS_DECL bool cache_stack(quill::context::stack_context const& stack,
                                   stack_release release) noexcept;

} // namespace quill::fibers::detail

#endif
