// The stack allocator of fibers: blocks of one fixed size from malloc, given
// back through the thread's cache of recently freed blocks.
#ifndef QUILL_FIBER_FIXEDSIZE_STACK_HPP
#define QUILL_FIBER_FIXEDSIZE_STACK_HPP

#include <quill/context/stack_context.hpp>
#include <quill/context/stack_traits.hpp>
#include <quill/fiber/detail/stack_cache.hpp>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace quill::fibers {

// Stacks of one size (128 KiB by default); the default stack of a fiber.
class fixedsize_stack {
public:
    // Stacks of stack_traits::default_size(), or of `size` bytes.
    fixedsize_stack() noexcept : m_size(quill::context::stack_traits::default_size()) {}
    explicit fixedsize_stack(std::size_t size) noexcept : m_size(size) {}

    std::size_t size() const noexcept { return m_size; } // the size of each stack

    // A stack, from the thread's cache or from malloc; std::bad_alloc when
    // there is no memory.
    quill::context::stack_context allocate() const {
        void* block = detail::take_cached_stack(m_size);
        if (!block)
            block = std::malloc(m_size);
        if (!block)
            throw std::bad_alloc();
        quill::context::stack_context stack;
        stack.size = m_size;
        stack.sp = static_cast<char*>(block) + m_size;
        return stack;
    }

    // Gives a stack back (to the thread's cache while there is room).
    void deallocate(quill::context::stack_context const& stack) const noexcept {
        void* block = static_cast<char*>(stack.sp) - stack.size;
        if (!detail::cache_stack(block, stack.size))
            std::free(block);
    }

private:
    std::size_t m_size;
};

} // namespace quill::fibers

#endif
