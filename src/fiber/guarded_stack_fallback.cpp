// Guarded stacks. Where a guard inside a reservation costs the system
// nothing (Windows; Linux with guard markers), stacks are carved one after
// the other from slabs, large aligned reservations, each above a guard of
// its own: no mapping per stack, and a stack that is never run deep costs
// only the page its top is on (a malloc block would also have its header,
// below the stack, touched). Each thread carves from a slab of its own,
// without a lock. A slab goes back to the system once its thread has moved
// on to another (or ended) and every stack carved from it has been given
// back, by whichever thread that is; until then the pages its dead stacks
// touched stay resident (the pools in front of this allocator reuse stacks
// before they get here).
//
// Elsewhere each guarded stack is a mapping of its own with an inaccessible
// guard, which costs the process two of its limited mappings; past a budget
// of them, a stack that may go unguarded is carved from a slab without a
// guard, and one that may not is refused with an error that says why.
//
// The guard is 64 KiB: a frame that the compiler allocates without touching
// its pages in order (g++ on Linux does so unless -fstack-clash-protection is
// given) still lands in it unless it is larger than that.
#include "fiber/detail/guarded_stack_fallback.hpp"
#include "fiber/detail/thread_state.hpp"

#include <quill/context/stack_traits.hpp>
#include <quill/fiber/detail/guarded_stack.hpp>
#include <quill/fiber/exceptions.hpp>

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

// Where each guarded stack is a mapping of its own, it costs the process two
// mappings; beyond this many the rest would starve malloc itself of mappings
// (Linux allows 65,530 by default). ThreadSanitizer maps shadow memory for
// every mapping as well, and dies when it gets none.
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
        if (!commit_pages(fresh, quill::context::stack_traits::page_size())) {
            release_pages(fresh, slab_bytes);
            throw std::bad_alloc();
        }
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

void give_back_slot(char* slot, std::size_t total) noexcept {
    if (total > own_reservation_above)
        release_pages(slot, total);
    else
        uncarve(slot);
}

// `guard` bytes of guard (none: 0) below `size` usable bytes, carved from a
// slab or, when large, in a reservation of their own; returns the lowest
// address.
char* take_slot(std::size_t guard, std::size_t size) {
    std::size_t const total = guard + size;
    char* slot = nullptr;
    if (total > own_reservation_above) {
        slot = static_cast<char*>(reserve_pages(total, quill::context::stack_traits::page_size()));
        if (!slot)
            throw std::bad_alloc();
    } else {
        slot = carve(total);
    }
    if ((guard && !install_guard(slot, guard)) || !commit_pages(slot + guard, size)) {
        give_back_slot(slot, total);
        throw std::bad_alloc();
    }
    return slot;
}

// The 64 KiB guard, in whole pages.
std::size_t guard_bytes() noexcept {
    std::size_t const page = quill::context::stack_traits::page_size();
    constexpr std::size_t wanted = std::size_t{64} << 10;
    return (wanted + page - 1) / page * page;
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
    char* const bottom = take_slot(0, size);
    quill::context::stack_context stack;
    stack.size = size - unguarded_size_mark;
    stack.sp = bottom + size;
    return stack;
}

// A guarded stack carved from a slab, or in a reservation of its own when
// it is large.
quill::context::stack_context allocate_slab_guarded_stack(std::size_t size) {
    char* const slot = take_slot(guard_bytes(), size);
    quill::context::stack_context stack;
    stack.size = size;
    stack.sp = slot + guard_bytes() + size;
    return stack;
}

} // namespace

void close_stack_slab(stack_slab& slab) noexcept {
    if (char* const base = std::exchange(slab.base, nullptr))
        drop(base, open_mark);
    slab.used = 0;
}

std::size_t guard_size() noexcept {
    return guard_bytes();
}

quill::context::stack_context allocate_guarded_stack(std::size_t size, bool guard_required) {
    if (guards_inside_reservations())
        return allocate_slab_guarded_stack(size);
    if (!guard_worth_trying()) {
        if (!guard_required)
            return allocate_unguarded_stack(size, false);
        throw fiber_error(std::make_error_code(std::errc::not_enough_memory),
                          "quill fiber: no more guarded stacks: without guard markers "
                          "(Linux 6.13) each costs two of the process's limited mappings");
    }
    std::size_t const guard = guard_bytes();
    void* const base = map_guarded_pages(size, guard);
    if (!base) {
        if (guard_required)
            throw std::bad_alloc();
        return allocate_unguarded_stack(size, true);
    }
    guarded_live.fetch_add(1, std::memory_order_relaxed);
    quill::context::stack_context stack;
    stack.size = size;
    stack.sp = static_cast<char*>(base) + guard + size;
    return stack;
}

void release_guarded_stack(quill::context::stack_context const& stack) noexcept {
    std::size_t const page = quill::context::stack_traits::page_size();
    if (stack.size % page == 0) {
        std::size_t const guard = guard_bytes();
        char* const slot = static_cast<char*>(stack.sp) - stack.size - guard;
        if (guards_inside_reservations()) {
            give_back_slot(slot, guard + stack.size);
            return;
        }
        guarded_live.fetch_sub(1, std::memory_order_relaxed);
        unmap_guarded_pages(slot, stack.size, guard);
        return;
    }
    std::size_t const size = stack.size + unguarded_size_mark;
    give_back_slot(static_cast<char*>(stack.sp) - size, size);
}

} // namespace quill::fibers::detail
