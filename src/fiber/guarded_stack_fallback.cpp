// The unguarded stacks that allocate_guarded_stack hands out once the system
// refuses guard pages, and the back-off that spares a system call per stack
// while it keeps refusing them.
#include "fiber/detail/guarded_stack_fallback.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace quill::fibers::detail {

namespace {

// Each guarded stack costs the process two mappings; beyond this many the
// rest would starve malloc itself of mappings (Linux allows 65,530 by
// default), so stacks that may go unguarded do.
constexpr long guard_budget = 16384;
std::atomic<long> guarded_live{0};

// After a refusal, this many stacks come from malloc before mapping is tried
// again: mappings come back as fibers end.
constexpr int unguarded_run = 4096;
std::atomic<int> unguarded_left{0};

} // namespace

bool guard_worth_trying() noexcept {
    if (guarded_live.load(std::memory_order_relaxed) >= guard_budget)
        return false;
    int left = unguarded_left.load(std::memory_order_relaxed);
    while (left > 0)
        if (unguarded_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return false;
    return true;
}

quill::context::stack_context allocate_unguarded_stack(std::size_t size, bool refused) {
    if (refused)
        unguarded_left.store(unguarded_run, std::memory_order_relaxed);
    void* block = std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    quill::context::stack_context stack;
    stack.size = size - unguarded_size_mark;
    stack.sp = static_cast<char*>(block) + size;
    return stack;
}

quill::context::stack_context guard_refused(std::size_t size, bool guard_required) {
    if (guard_required)
        throw std::bad_alloc();
    return allocate_unguarded_stack(size, true);
}

quill::context::stack_context guarded_stack_at(void* base, std::size_t page,
                                               std::size_t size) noexcept {
    guarded_live.fetch_add(1, std::memory_order_relaxed);
    quill::context::stack_context stack;
    stack.size = size;
    stack.sp = static_cast<char*>(base) + page + size;
    return stack;
}

bool release_unguarded_stack(quill::context::stack_context const& stack,
                             std::size_t page) noexcept {
    if (stack.size % page == 0) {
        guarded_live.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    std::free(static_cast<char*>(stack.sp) - stack.size - unguarded_size_mark);
    return true;
}

} // namespace quill::fibers::detail
