// A pool over another stack allocator: a stack given back is kept by the
// thread that gives it back (up to a bound of 64 MiB per thread) and handed
// to the next fiber that thread creates, which then starts on mapped, warm
// memory without a system call. What a thread keeps goes back to the inner
// allocator when the thread ends. Past its bound a thread passes stacks on to
// one cache for the process (up to 256 MiB, kept until the process ends),
// which serves threads whose own cache is empty. The inner allocator must be constructible
// from the size it allocates (fixedsize_stack, protected_fixedsize_stack).
//
// default_stack, what a fiber gets when it names no allocator, is a pool over
// protected stacks of the default size, each with its guard.
#ifndef QUILL_FIBER_POOLED_FIXEDSIZE_STACK_HPP
#define QUILL_FIBER_POOLED_FIXEDSIZE_STACK_HPP

#include <quill/context/stack_context.hpp>
#include <quill/context/stack_traits.hpp>
#include <quill/fiber/detail/stack_cache.hpp>
#include <quill/fiber/protected_fixedsize_stack.hpp>

#include <cstddef>
#include <utility>

namespace quill::fibers {

// A stack allocator that keeps released stacks of Inner per thread for reuse.
template <class Inner = protected_fixedsize_stack>
class pooled_fixedsize_stack {
public:
    // Over Inner() by default, or Inner(size).
    pooled_fixedsize_stack() noexcept(noexcept(Inner())) = default;
    explicit pooled_fixedsize_stack(std::size_t size) : m_inner(size) {}
    // Over the given inner allocator.
    explicit pooled_fixedsize_stack(Inner inner) noexcept : m_inner(std::move(inner)) {}

    // The size of every stack, that of the inner allocator.
    std::size_t size() const noexcept { return m_inner.size(); }

    // A stack this thread keeps, or a new one from the inner allocator.
    quill::context::stack_context allocate() const {
        quill::context::stack_context stack = detail::take_cached_stack(m_inner.size(), &release_);
        return stack.sp ? stack : m_inner.allocate();
    }
    // A stack of another size (an unguarded stand-in for a protected one) is
    // not kept: no allocation would ask for it.
    void deallocate(quill::context::stack_context const& stack) const noexcept {
        if (stack.size != m_inner.size() || !detail::cache_stack(stack, &release_))
            m_inner.deallocate(stack);
    }

private:
    static void release_(quill::context::stack_context const& stack) noexcept {
        Inner(stack.size).deallocate(stack);
    }

    Inner m_inner;
};

// The allocator of fibers that name none: pooled protected stacks, each with
// its guard (guard_page::required).
class default_stack : public pooled_fixedsize_stack<protected_fixedsize_stack> {
public:
    // Stacks of the default size, or of `size`.
    default_stack() noexcept : default_stack(quill::context::stack_traits::default_size()) {}
    explicit default_stack(std::size_t size) noexcept
        : pooled_fixedsize_stack(protected_fixedsize_stack(size, guard_page::required)) {}
};

} // namespace quill::fibers

#endif
