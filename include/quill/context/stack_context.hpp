// The stack a context runs on: its usable size and its top. The stack grows
// down from `sp`, so its lowest address is sp - size.
#ifndef QUILL_CONTEXT_STACK_CONTEXT_HPP
#define QUILL_CONTEXT_STACK_CONTEXT_HPP

#include <quill/detail/config.hpp>

#include <cstddef>

namespace quill::context {

// A stack handed to make_fcontext: its usable size and its top.
struct stack_context {
    std::size_t size; // usable bytes below sp
    void* sp;         // the highest address, where the stack starts

    // Size 0 and a null top: no stack.
    QUILL_CONTEXT_DECL stack_context() noexcept;
    stack_context(stack_context const&) noexcept = default;
    stack_context(stack_context&&) noexcept = default;
    QUILL_CONTEXT_DECL stack_context& operator=(stack_context const& other) noexcept;
    QUILL_CONTEXT_DECL stack_context& operator=(stack_context&& other) noexcept;
};

} // namespace quill::context

#endif
