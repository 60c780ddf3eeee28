// Stack sizes for contexts: what the system's pages are, what a context gets
// by default and the bounds a stack should keep within.
#ifndef QUILL_CONTEXT_STACK_TRAITS_HPP
#define QUILL_CONTEXT_STACK_TRAITS_HPP

#include <quill/detail/config.hpp>

#include <cstddef>

namespace quill::context {

// The stack sizes of the system and of the library, all static.
struct stack_traits {
    // Always true: stacks are caller-supplied memory, not a fixed resource.
    QUILL_CONTEXT_DECL static bool is_unbounded() noexcept;
    // The system page size, asked of the system once per process.
    QUILL_CONTEXT_DECL static std::size_t page_size();
    // 128 KiB.
    QUILL_CONTEXT_DECL static std::size_t default_size() noexcept;
    // 8 KiB.
    QUILL_CONTEXT_DECL static std::size_t minimum_size() noexcept;
    // 1 GiB, although is_unbounded() is true.
    QUILL_CONTEXT_DECL static std::size_t maximum_size() noexcept;

    stack_traits() noexcept = default;
    stack_traits(stack_traits const&) noexcept = default;
    QUILL_CONTEXT_DECL stack_traits& operator=(stack_traits const&) noexcept;
    QUILL_CONTEXT_DECL stack_traits& operator=(stack_traits&&) noexcept;
};

} // namespace quill::context

#endif
