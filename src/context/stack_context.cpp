/*
 * Implements a plain description of a stack, its size and sp; assigning it copies both values and
 * neither allocates nor frees memory.
 */
#include <quill/context/stack_context.hpp>

namespace quill::context {

stack_context::stack_context() noexcept : size(0), sp(nullptr) {}

stack_context& stack_context::operator=(stack_context const& other) noexcept {
    size = other.size;
    sp = other.sp;
    return *this;
}

// The source keeps its values, so both objects then describe the same stack.
stack_context& stack_context::operator=(stack_context&& other) noexcept {
    size = other.size;
    sp = other.sp;
    return *this;
}

} // namespace quill::context
