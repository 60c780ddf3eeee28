// A per-thread cache of the stack blocks that ended fibers gave back, so that
// a new fiber reuses a block that is already mapped and warm instead of going
// through malloc, free and fresh page faults. The blocks are malloc blocks
// and may be taken back by any thread.
#ifndef QUILL_FIBER_DETAIL_STACK_CACHE_HPP
#define QUILL_FIBER_DETAIL_STACK_CACHE_HPP

#include <quill/detail/config.hpp>

#include <cstddef>

namespace quill::fibers::detail {

// A cached block of exactly `size` bytes, or null.
QUILL_FIBERS_DECL void* take_cached_stack(std::size_t size) noexcept;

// Keeps `block` (of `size` bytes) for reuse; false when the calling thread's
// cache is full or closed, and the caller frees it.
QUILL_FIBERS_DECL bool cache_stack(void* block, std::size_t size) noexcept;

} // namespace quill::fibers::detail

#endif
