// Telling AddressSanitizer and ThreadSanitizer about stack switches. In other
// builds every function here is empty and inlines to nothing.
//
// Each switch is bracketed: before_switch() names the stack about to run (and
// whether the running one is left for good), after_switch() runs first thing
// on the stack that was switched to. The running context's identity is kept
// per thread, so that a continuation taken from a switch can name the stack it
// came from.
#ifndef QUILL_SRC_FIBER_DETAIL_SWITCH_ANNOTATIONS_HPP
#define QUILL_SRC_FIBER_DETAIL_SWITCH_ANNOTATIONS_HPP

#include <quill/context/stack_context.hpp>
#include <quill/fiber/detail/continuation.hpp>

namespace quill::fibers::detail {

#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)

// The saved state of the stack being left, kept on that stack until it runs
// again.
struct switch_save {
    void* fake_stack = nullptr;
};

void identity_create(switch_identity* id, quill::context::stack_context const& stack) noexcept;
void identity_destroy(switch_identity* id) noexcept;
// The identity of the context that switched to the running one.
switch_identity* identity_arrived_from() noexcept;
// `save` is null when the running stack is left for good.
void before_switch(switch_identity* target, switch_save* save) noexcept;
void after_switch(switch_save* save) noexcept;

#else

struct switch_identity {};
struct switch_save {};

inline void identity_create(switch_identity*, quill::context::stack_context const&) noexcept {}
inline void identity_destroy(switch_identity*) noexcept {}
inline switch_identity* identity_arrived_from() noexcept {
    return nullptr;
}
inline void before_switch(switch_identity*, switch_save*) noexcept {}
inline void after_switch(switch_save*) noexcept {}

#endif

} // namespace quill::fibers::detail

#endif
