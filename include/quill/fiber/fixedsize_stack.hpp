// The stack allocator of fibers: blocks of one fixed size from malloc, given
// back through the thread's cache of recently freed stacks. No guard page:
// an overrun writes into whatever heap block lies below.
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
        quill::context::stack_context stack = detail::take_cached_stack(m_size, &release_);
        if (stack.sp)
            return stack;
        void* block = std::malloc(m_size);
        if (!block)
            throw std::bad_alloc();
        stack.size = m_size;
        stack.sp = static_cast<char*>(block) + m_size;
        return stack;
    }

    // Gives a stack back (to the thread's cache while there is room).
    void deallocate(quill::context::stack_context const& stack) const noexcept {
        if (!detail::cache_stack(stack, &release_))
            release_(stack);
    }

private:
    static void release_(quill::context::stack_context const& stack) noexcept {
        std::free(static_cast<char*>(stack.sp) - stack.size);
    }

    std::size_t m_size;
};

} // namespace quill::fibers

#endif
