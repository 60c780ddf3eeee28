// What every switch between stacks does besides the switch itself: the C++
// run-time's exception-handling state, which the run-time keeps per thread,
// goes with the stack (each fiber handles its own exceptions), and in
// sanitizer builds of the library AddressSanitizer and ThreadSanitizer are
// told of the switch.
//
// Each switch is bracketed: before_switch() names the stack about to run (and
// whether the running one is left for good), after_switch() runs first thing
// on the stack that was switched to. The running stack's identity is kept
// per thread, so that a continuation taken from a switch can name the stack it
// came from.
#ifndef QUILL_SRC_FIBER_DETAIL_SWITCH_ANNOTATIONS_HPP
#define QUILL_SRC_FIBER_DETAIL_SWITCH_ANNOTATIONS_HPP

#include "fiber/detail/thread_state.hpp"

#include <quill/context/stack_context.hpp>
#include <quill/fiber/detail/continuation.hpp>

#include <cstddef>

// How the library itself is built decides; the public types do not change.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUILL_FIBERS_ANNOTATED_SWITCHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUILL_FIBERS_ANNOTATED_SWITCHES 1
#endif
#endif

namespace quill::fibers::detail {

// The saved state of the stack being left, kept on that stack until it runs
// again.
struct switch_save {
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    void* fake_stack = nullptr;
#endif
};

// The run-time's state of the calling thread, looked up once per thread.
eh_state* find_eh_state(thread_state& state) noexcept;

#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
// Throws fiber_error when the sanitizer can take no more stacks.
void check_annotation_room();
void annotate_create(switch_identity* id) noexcept;
void annotate_destroy(switch_identity* id) noexcept;
void annotate_own_stack(switch_identity* id) noexcept;
void annotate_before(switch_identity* target, switch_save* save) noexcept;
void annotate_after(thread_state& state, switch_save* save) noexcept;
#endif

inline void identity_create(switch_identity* id,
                            quill::context::stack_context const& stack) noexcept {
    id->stack_bottom = static_cast<char const*>(stack.sp) - stack.size;
    id->stack_size = stack.size;
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    annotate_create(id);
#endif
}

inline void identity_destroy(switch_identity* id) noexcept {
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    annotate_destroy(id);
#endif
    thread_state& state = current_thread_state();
    // It lived on the stack just given back.
    if (state.arrived == id)
        state.arrived = nullptr;
}

// The identity of the context that switched to the running one.
inline switch_identity* identity_arrived_from() noexcept {
    return current_thread_state().arrived;
}

[[gnu::cold]] switch_identity* first_switch(thread_state& state) noexcept;

// The state of the thread whose active-context slot is `slot`: the
// scheduler's switches reach it so, without a thread-local lookup.
inline thread_state& state_of_slot(context** slot) noexcept {
    return *reinterpret_cast<thread_state*>(reinterpret_cast<char*>(slot) -
                                            offsetof(thread_state, active));
}

// `save` is null when the running stack is left for good. Returns the
// identity of the stack left.
inline switch_identity* before_switch(thread_state& state, switch_identity* target,
                                      switch_save* save) noexcept {
    switch_identity* const running = state.running ? state.running : first_switch(state);
    eh_state* const eh = state.eh;
    running->eh = *eh;
    *eh = target->eh;
    state.arrived = running;
    state.running = target;
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    annotate_before(target, save);
#else
    static_cast<void>(save);
#endif
    return running;
}

inline void before_switch(switch_identity* target, switch_save* save) noexcept {
    before_switch(current_thread_state(), target, save);
}

inline void after_switch([[maybe_unused]] switch_save* save) noexcept {
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    annotate_after(current_thread_state(), save);
#endif
}

} // namespace quill::fibers::detail

#endif
