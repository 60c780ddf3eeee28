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

class fixedsize_stack {
public:
    fixedsize_stack() noexcept : size_(quill::context::stack_traits::default_size()) {}
    explicit fixedsize_stack(std::size_t size) noexcept : size_(size) {}

    std::size_t size() const noexcept { return size_; }

    quill::context::stack_context allocate() const {
        void* block = detail::take_cached_stack(size_);
        if (!block)
            block = std::malloc(size_);
        if (!block)
            throw std::bad_alloc();
        quill::context::stack_context stack;
        stack.size = size_;
        stack.sp = static_cast<char*>(block) + size_;
        return stack;
    }

    void deallocate(quill::context::stack_context const& stack) const noexcept {
        void* block = static_cast<char*>(stack.sp) - stack.size;
        if (!detail::cache_stack(block, stack.size))
            std::free(block);
    }

private:
    std::size_t size_;
};

} // namespace quill::fibers

#endif
