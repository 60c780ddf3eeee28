/*
 * Tells AddressSanitizer and ThreadSanitizer about each change of stack, so that they can follow
 * fibers as they move between stacks. An identity holds a stack's bounds and its TSan fiber. The
 * two halves enclose the switch itself: before_switch runs on the stack being left and records
 * both ends in thread-local pointers, and after_switch runs on the stack arrived at and completes
 * the report.
 */
#include "fiber/detail/switch_annotations.hpp"

#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)

#if defined(__SANITIZE_ADDRESS__)
#define QUILL_FIBERS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_FIBERS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QUILL_FIBERS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILL_FIBERS_TSAN 1
#endif
#endif

#if defined(QUILL_FIBERS_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(QUILL_FIBERS_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace quill::fibers::detail {

namespace {

// The thread's own stack; its bounds are learnt from the first switch away.
thread_local switch_identity thread_stack;
thread_local switch_identity* running = nullptr;
thread_local switch_identity* arrived = nullptr;

// A null `running` means that this thread has not switched yet and is still on its own stack, so
// TSan's handle for that stack can be fetched here.
switch_identity* running_identity() noexcept {
    if (!running) {
#if defined(QUILL_FIBERS_TSAN)
        thread_stack.tsan_fiber = __tsan_get_current_fiber();
#endif
        running = &thread_stack;
    }
    return running;
}

} // namespace

void identity_create(switch_identity* id, quill::context::stack_context const& stack) noexcept {
    // `sp` is the top of the stack, but ASan wants the lowest address: a top of 0x9000 with size
    // 0x4000 gives 0x5000.
    id->stack_bottom = static_cast<char const*>(stack.sp) - stack.size;
    id->stack_size = stack.size;
#if defined(QUILL_FIBERS_TSAN)
    id->tsan_fiber = __tsan_create_fiber(0);
#endif
}

void identity_destroy(switch_identity* id) noexcept {
#if defined(QUILL_FIBERS_TSAN)
    __tsan_destroy_fiber(id->tsan_fiber);
#endif
    id->tsan_fiber = nullptr;
    // It lived on the stack just given back.
    if (arrived == id)
        arrived = nullptr;
}

switch_identity* identity_arrived_from() noexcept {
    return arrived;
}

void before_switch(switch_identity* target, switch_save* save) noexcept {
    // Must come before `running` is overwritten: after_switch needs to know which stack was left.
    arrived = running_identity();
    running = target;
#if defined(QUILL_FIBERS_ASAN)
    // A null `save` tells ASan that the stack being left will not be resumed, so its fake stack
    // can go.
    __sanitizer_start_switch_fiber(save ? &save->fake_stack : nullptr, target->stack_bottom,
                                   target->stack_size);
#else
    (void)save;
#endif
#if defined(QUILL_FIBERS_TSAN)
    __tsan_switch_to_fiber(target->tsan_fiber, 0);
#endif
}

void after_switch(switch_save* save) noexcept {
#if defined(QUILL_FIBERS_ASAN)
    void const* old_bottom = nullptr;
    std::size_t old_size = 0;
    __sanitizer_finish_switch_fiber(save ? save->fake_stack : nullptr, &old_bottom, &old_size);
    // Only a thread's own stack has unknown bounds; it never leaves its thread.
    if (arrived == &thread_stack && thread_stack.stack_size == 0) {
        thread_stack.stack_bottom = old_bottom;
        thread_stack.stack_size = old_size;
    }
#else
    (void)save;
#endif
}

} // namespace quill::fibers::detail

#endif
