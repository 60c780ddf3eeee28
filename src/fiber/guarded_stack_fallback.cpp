// Guarded stacks, and the unguarded stacks that allocate_guarded_stack hands
// out once the system refuses guard pages, with the back-off that spares a
// system call per stack while it keeps refusing them.
//
// Unguarded stacks are carved one after the other from slabs, large aligned
// reservations: no system call per stack, and a stack that is never run deep
// costs only the page its top is on (a malloc block would also have its
// header, below the stack, touched). Each thread carves from a slab of its
// own, without a lock. A slab goes back to the system once its thread has
// moved on to another (or ended) and every stack carved from it has been
// given back, by whichever thread that is; until then the pages its dead
// stacks touched stay resident (the pools in front of this allocator reuse
// stacks before they get here).
#include "fiber/detail/guarded_stack_fallback.hpp"
#include "fiber/detail/thread_state.hpp"

#include <quill/context/stack_traits.hpp>
#include <quill/fiber/detail/guarded_stack.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

namespace quill::fibers::detail {

namespace {

// An unguarded stack is this much shorter than asked, so that its size is
// not a whole number of pages.
constexpr std::size_t unguarded_size_mark = 16;

// Each guarded stack costs the process two mappings; beyond this many the
// rest would starve malloc itself of mappings (Linux allows 65,530 by
// default), so stacks that may go unguarded do. ThreadSanitizer maps shadow
// memory for every mapping as well, and dies when it gets none.
#if defined(__SANITIZE_THREAD__)
constexpr long guard_budget = 4096;
#else
constexpr long guard_budget = 16384;
#endif
std::atomic<long> guarded_live{0};

// After a refusal, this many stacks come unguarded before mapping is tried
// again: mappings come back as fibers end.
constexpr int unguarded_run = 4096;
std::atomic<int> unguarded_left{0};

// Slabs are aligned to their size, so a stack finds its slab by masking. A
// stack larger than a quarter of a slab gets a reservation of its own.
constexpr std::size_t slab_bytes = std::size_t{32} << 20;
constexpr std::size_t own_reservation_above = slab_bytes / 4;

// Kept in the slab's first page, which no stack uses: the number of live
// stacks carved from it, plus open_mark while a thread may still carve from
// it. Whoever brings it to zero gives the slab back, so the thread that carves
// and the threads that give stacks back share no lock.
struct slab_header {
    std::atomic<std::size_t> live;
};
constexpr std::size_t open_mark = std::size_t{1} << 48;

// Threads whose stack cache is not open (before their start-up or after their
// exit hook) carve from one slab for the process, under a lock.
std::mutex shared_slab_lock;
stack_slab shared_slab;

slab_header* header_of(char* slab) noexcept {
    return reinterpret_cast<slab_header*>(slab);
}

char* slab_of(char* bottom) noexcept {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(bottom) & ~(slab_bytes - 1));
}

void drop(char* slab, std::size_t count) noexcept {
    if (header_of(slab)->live.fetch_sub(count, std::memory_order_acq_rel) == count)
        release_pages(slab, slab_bytes);
}

char* carve_from(stack_slab& slab, std::size_t size) {
    if (!slab.base || size > slab_bytes - slab.used) {
        char* const fresh = static_cast<char*>(reserve_pages(slab_bytes, slab_bytes));
        if (!fresh)
            throw std::bad_alloc();
        new (fresh) slab_header{{open_mark}};
        close_stack_slab(slab);
        slab.base = fresh;
        slab.used = quill::context::stack_traits::page_size();
    }
    char* const bottom = slab.base + slab.used;
    slab.used += size;
    header_of(slab.base)->live.fetch_add(1, std::memory_order_relaxed);
    return bottom;
}

char* carve(std::size_t size) {
    thread_state& state = current_thread_state();
    if (state.stacks.open)
        return carve_from(state.slab, size);
    std::lock_guard<std::mutex> lock(shared_slab_lock);
    return carve_from(shared_slab, size);
}

void uncarve(char* bottom) noexcept {
    drop(slab_of(bottom), 1);
}

// False once the process holds its budget of guarded stacks, or while recent
// refusals say that mapping would fail again.
bool guard_worth_trying() noexcept {
    if (guarded_live.load(std::memory_order_relaxed) >= guard_budget)
        return false;
    int left = unguarded_left.load(std::memory_order_relaxed);
    while (left > 0)
        if (unguarded_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return false;
    return true;
}

// An unguarded stack of `size` bytes (a multiple of the page size) carved
// from a shared reservation; `refused`: the system has just refused a guard.
quill::context::stack_context allocate_unguarded_stack(std::size_t size, bool refused) {
    if (refused)
        unguarded_left.store(unguarded_run, std::memory_order_relaxed);
    char* bottom = nullptr;
    if (size > own_reservation_above) {
        bottom = static_cast<char*>(reserve_pages(size, quill::context::stack_traits::page_size()));
        if (!bottom)
            throw std::bad_alloc();
    } else {
        bottom = carve(size);
    }
    quill::context::stack_context stack;
    stack.size = size - unguarded_size_mark;
    stack.sp = bottom + size;
    return stack;
}

} // namespace

void close_stack_slab(stack_slab& slab) noexcept {
    if (char* const base = std::exchange(slab.base, nullptr))
        drop(base, open_mark);
    slab.used = 0;
}

quill::context::stack_context allocate_guarded_stack(std::size_t size, bool guard_required) {
    if (!guard_required && !guard_worth_trying())
        return allocate_unguarded_stack(size, false);
    std::size_t const page = quill::context::stack_traits::page_size();
    void* const base = map_guarded_pages(size, page);
    if (!base) {
        if (guard_required)
            throw std::bad_alloc();
        return allocate_unguarded_stack(size, true);
    }
    guarded_live.fetch_add(1, std::memory_order_relaxed);
    quill::context::stack_context stack;
    stack.size = size;
    stack.sp = static_cast<char*>(base) + page + size;
    return stack;
}

void release_guarded_stack(quill::context::stack_context const& stack) noexcept {
    std::size_t const page = quill::context::stack_traits::page_size();
    if (stack.size % page == 0) {
        guarded_live.fetch_sub(1, std::memory_order_relaxed);
        unmap_guarded_pages(static_cast<char*>(stack.sp) - stack.size - page, stack.size, page);
        return;
    }
    std::size_t const size = stack.size + unguarded_size_mark;
    char* const bottom = static_cast<char*>(stack.sp) - size;
    if (size > own_reservation_above)
        release_pages(bottom, size);
    else
        uncarve(bottom);
}

} // namespace quill::fibers::detail
