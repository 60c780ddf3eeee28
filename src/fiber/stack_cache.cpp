#include "fiber/detail/thread_state.hpp"

#include <quill/fiber/detail/spinlock_ttas.hpp>
#include <quill/fiber/detail/stack_cache.hpp>

#include <cstdint>
#include <mutex>
#include <new>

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
// it stacks go back to their allocator, so an idle thread holds little.
constexpr std::size_t cache_limit_bytes = std::size_t{64} << 20;

// The list link sits in the stack's top word, and the top itself in the word
// below: that page is the one a fiber touches first (its context lives
// there), so linking faults in nothing. A list holds the addresses of the
// links, which lie inside the blocks they keep, so that a leak checker finds
// every cached block reachable (the top is one past a malloc block's end).
void** link_of(void* top) noexcept {
    return reinterpret_cast<void**>((reinterpret_cast<std::uintptr_t>(top) - sizeof(void*)) &
                                    ~(alignof(void*) - 1));
}

quill::context::stack_context stack_at(void* top, std::size_t size) noexcept {
    quill::context::stack_context stack;
    stack.size = size;
    stack.sp = top;
    return stack;
}

// Takes a stack of (size, release) from `cache`; a null top when it has none.
quill::context::stack_context take_from(stack_cache& cache, std::size_t size,
                                        stack_release release) noexcept {
    for (stack_cache::bin& b : cache.bins) {
        if (b.size != size || b.release != release || !b.head)
            continue;
        auto** const link = static_cast<void**>(b.head);
        void* const top = link[-1];
        QUILL_FIBERS_UNPOISON(static_cast<char*>(top) - size, size);
        b.head = *link;
        cache.bytes -= size;
        return stack_at(top, size);
    }
    return stack_at(nullptr, 0);
}

// Keeps `stack` in `cache` if it has room for it under `limit` bytes.
bool keep_in(stack_cache& cache, std::size_t limit, quill::context::stack_context const& stack,
             stack_release release) noexcept {
    std::size_t const size = stack.size;
    if (size < 3 * sizeof(void*) || size > limit - cache.bytes)
        return false;
    stack_cache::bin* target = nullptr;
    for (stack_cache::bin& b : cache.bins) {
        if (b.size == size && b.release == release) {
            target = &b;
            break;
        }
        if (!target && !b.head)
            target = &b; // an empty bin takes a new kind
    }
    if (!target)
        return false;
    target->size = size;
    target->release = release;
    void** link = link_of(stack.sp);
    link[0] = target->head;
    link[-1] = stack.sp;
    target->head = link;
    cache.bytes += size;
    // A cached stack is dead memory: any touch of it is a use after free.
    [[maybe_unused]] char* const bottom = static_cast<char*>(stack.sp) - size;
    QUILL_FIBERS_POISON(bottom,
                        static_cast<std::size_t>(reinterpret_cast<char*>(link - 1) - bottom));
    return true;
}

// Behind the threads' caches, one for the process: a thread whose cache is
// full passes stacks on to it, and a thread whose cache is empty takes from
// it before it asks the allocator (and the system) for a new one. Fibers
// that are created on one thread and end on another (work stealing) would
// otherwise fill the caches of the threads where they end while the threads
// that create them map fresh stacks. What it keeps stays until the process
// ends.
constexpr std::size_t shared_limit_bytes = std::size_t{256} << 20;

struct shared_cache {
    spinlock_ttas lock;
    stack_cache stacks;
};

// Never destroyed: threads may still give stacks back while the process
// exits.
shared_cache& shared() noexcept {
    alignas(shared_cache) static unsigned char storage[sizeof(shared_cache)];
    static shared_cache* const cache = new (storage) shared_cache();
    return *cache;
}

} // namespace

quill::context::stack_context take_cached_stack(std::size_t size, stack_release release) noexcept {
    quill::context::stack_context stack = take_from(current_thread_state().stacks, size, release);
    if (stack.sp)
        return stack;
    shared_cache& common = shared();
    std::lock_guard<spinlock_ttas> lock(common.lock);
    return take_from(common.stacks, size, release);
}

bool cache_stack(quill::context::stack_context const& stack, stack_release release) noexcept {
    stack_cache& cache = current_thread_state().stacks;
    if (!cache.open)
        return false;
    if (keep_in(cache, cache_limit_bytes, stack, release))
        return true;
    shared_cache& common = shared();
    std::lock_guard<spinlock_ttas> lock(common.lock);
    return keep_in(common.stacks, shared_limit_bytes, stack, release);
}

void open_stack_cache(thread_state& state) noexcept {
    state.stacks.open = true;
}

void close_stack_cache(thread_state& state) noexcept {
    stack_cache& cache = state.stacks;
    cache.open = false;
    for (stack_cache::bin& b : cache.bins) {
        while (auto** const link = static_cast<void**>(b.head)) {
            void* const top = link[-1];
            b.head = *link;
            QUILL_FIBERS_UNPOISON(static_cast<char*>(top) - b.size, b.size);
            b.release(stack_at(top, b.size));
        }
        b.size = 0;
        b.release = nullptr;
    }
    cache.bytes = 0;
    close_stack_slab(state.slab);
}

} // namespace quill::fibers::detail
