// Stacks of one fixed size from the system with an inaccessible guard of
// 64 KiB below each: a fiber that overruns its stack dies of an access
// violation at the guard instead of corrupting memory, also by a frame larger
// than a page (up to the guard's size: build with -fstack-clash-protection
// where frames may be larger), and only the pages a fiber touches become
// resident, so a large size costs address space, not memory. On Windows and
// on Linux 6.13 and later (guard markers) every stack keeps its guard at any
// count: stacks are carved from large reservations with their guards between
// them. On older Linux kernels each stack is a mapping of its own, two of the
// process's mappings with its guard (see guard_page). Allocations and
// releases are system calls; put a pooled_fixedsize_stack over it when fibers
// come and go often.
#ifndef QUILL_FIBER_PROTECTED_FIXEDSIZE_STACK_HPP
#define QUILL_FIBER_PROTECTED_FIXEDSIZE_STACK_HPP

#include <quill/context/stack_context.hpp>
#include <quill/context/stack_traits.hpp>
#include <quill/fiber/detail/guarded_stack.hpp>

#include <cstddef>

namespace quill::fibers {

// What a protected stack does on a Linux kernel without guard markers (older
// than 6.13) once the process holds 16,384 guarded stacks (4,096 under
// ThreadSanitizer; beyond that the guards would starve malloc of mappings,
// vm.max_map_count) or the system refuses one more guard. Elsewhere every
// stack has its guard.
enum class guard_page {
    required,      // fiber_error (past the budget) or std::bad_alloc (refused)
    when_available // an unguarded stack instead
};

// A stack allocator whose stacks have a guard page below them.
class protected_fixedsize_stack {
public:
    // Stacks of the default size.
    protected_fixedsize_stack() noexcept
        : protected_fixedsize_stack(quill::context::stack_traits::default_size()) {}
    // `size` is rounded up to whole pages.
    explicit protected_fixedsize_stack(std::size_t size,
                                       guard_page guard = guard_page::required) noexcept
        : m_size(round_to_pages_(size)), m_guard(guard) {}

    // The size of every stack, a whole number of pages.
    std::size_t size() const noexcept { return m_size; }
    // The bytes of guard below every stack (64 KiB, whole pages).
    static std::size_t guard_size() noexcept { return detail::guard_size(); }

    // A new stack (see guard_page); deallocate releases one allocate returned.
    quill::context::stack_context allocate() const {
        return detail::allocate_guarded_stack(m_size, m_guard == guard_page::required);
    }
    void deallocate(quill::context::stack_context const& stack) const noexcept {
        detail::release_guarded_stack(stack);
    }

private:
    static std::size_t round_to_pages_(std::size_t size) noexcept {
        std::size_t const page = quill::context::stack_traits::page_size();
        return (size + page - 1) / page * page;
    }

    std::size_t m_size;
    guard_page m_guard;
};

} // namespace quill::fibers

#endif
