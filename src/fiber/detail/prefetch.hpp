// Pulls a context into the cache just before it runs.
#ifndef QUILL_SRC_FIBER_DETAIL_PREFETCH_HPP
#define QUILL_SRC_FIBER_DETAIL_PREFETCH_HPP

#include <quill/fiber/context.hpp>

#include <cstddef>

namespace quill::fibers::detail {

inline void prefetch_context(context const* ctx) noexcept {
    char const* const p = reinterpret_cast<char const*>(ctx);
    for (std::size_t offset = 0; offset < sizeof(context); offset += 256)
        __builtin_prefetch(p + offset, 0, 1); // prefetcht2
}

} // namespace quill::fibers::detail

#endif
