// Stacks of one fixed size mapped from the system with an inaccessible guard
// page below each: a fiber that overruns its stack dies of an access
// violation at the guard page instead of corrupting memory, and only the
// pages a fiber touches become resident, so a large size costs address
// space, not memory. Each allocation and release is a system call; put a
// pooled_fixedsize_stack over it when fibers come and go often.
#ifndef QUILL_FIBER_PROTECTED_FIXEDSIZE_STACK_HPP
#define QUILL_FIBER_PROTECTED_FIXEDSIZE_STACK_HPP

#include <quill/context/stack_context.hpp>
#include <quill/context/stack_traits.hpp>
#include <quill/fiber/detail/guarded_stack.hpp>

#include <cstddef>

namespace quill::fibers {

// What a protected stack does when the system refuses one more guard page
// (on Linux the guards of about 32,000 stacks exhaust the default limit of
// mappings per process, vm.max_map_count).
enum class guard_page {
    required,      // std::bad_alloc
    when_available // an unguarded stack from malloc instead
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
