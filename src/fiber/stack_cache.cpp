#include "fiber/detail/thread_state.hpp"

#include <quill/fiber/detail/stack_cache.hpp>

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QUILL_FIBERS_POISON(p, n) __asan_poison_memory_region((p), (n))
#define QUILL_FIBERS_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define QUILL_FIBERS_POISON(p, n) static_cast<void>(0)
#define QUILL_FIBERS_UNPOISON(p, n) static_cast<void>(0)
#endif

namespace quill::fibers::detail {

namespace {

// Enough to absorb the churn of fibers that end and start in waves; beyond
// it blocks go back to malloc, so an idle thread holds little.
constexpr std::size_t cache_limit_bytes = std::size_t{64} << 20;

// The list link sits in the block's top word: that page is the one a fiber
// touches first (its context lives there), so linking faults in nothing.
void** link_of(void* block, std::size_t size) noexcept {
    auto const top = reinterpret_cast<std::uintptr_t>(block) + size;
    return reinterpret_cast<void**>((top - sizeof(void*)) & ~(alignof(void*) - 1));
}

} // namespace

void* take_cached_stack(std::size_t size) noexcept {
    stack_cache& cache = current_thread_state().stacks;
    for (stack_cache::bin& b : cache.bins) {
        if (b.size != size || !b.head)
            continue;
        void* block = b.head;
        void** link = link_of(block, size);
        QUILL_FIBERS_UNPOISON(block, size);
        b.head = *link;
        cache.bytes -= size;
        return block;
    }
    return nullptr;
}

bool cache_stack(void* block, std::size_t size) noexcept {
    stack_cache& cache = current_thread_state().stacks;
    if (!cache.open || size < sizeof(void*) || size > cache_limit_bytes - cache.bytes)
        return false;
    stack_cache::bin* target = nullptr;
    for (stack_cache::bin& b : cache.bins) {
        if (b.size == size) {
            target = &b;
            break;
        }
        if (!target && !b.head)
            target = &b; // an empty bin takes a new size
    }
    if (!target)
        return false;
    target->size = size;
    void** link = link_of(block, size);
    *link = target->head;
    target->head = block;
    cache.bytes += size;
    // A cached block is dead memory: any touch of it is a use after free.
    QUILL_FIBERS_POISON(
        block, static_cast<std::size_t>(reinterpret_cast<char*>(link) - static_cast<char*>(block)));
    return true;
}

void open_stack_cache(thread_state& state) noexcept {
    state.stacks.open = true;
}

void close_stack_cache(thread_state& state) noexcept {
    stack_cache& cache = state.stacks;
    cache.open = false;
    for (stack_cache::bin& b : cache.bins) {
        while (void* block = b.head) {
            void** link = link_of(block, b.size);
            b.head = *link;
            QUILL_FIBERS_UNPOISON(block, b.size);
            std::free(block);
        }
        b.size = 0;
    }
    cache.bytes = 0;
}

} // namespace quill::fibers::detail
