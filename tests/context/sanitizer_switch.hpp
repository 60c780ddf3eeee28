// AddressSanitizer keeps one stack per thread in mind. Before a context
// throws, the switch into it has to be announced, or the sanitizer cannot
// tell which stack to clean when the exception leaves frames behind. Without
// the sanitizer these do nothing.
#ifndef QUILL_TESTS_CONTEXT_SANITIZER_SWITCH_HPP
#define QUILL_TESTS_CONTEXT_SANITIZER_SWITCH_HPP

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QUILL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_TEST_ASAN 1
#endif
#endif

#if defined(QUILL_TEST_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

struct stack_bounds {
    void const* bottom = nullptr;
    std::size_t size = 0;
};

// Call right before switching to a context that runs on `to`.
inline void switching_to(void** fake_stack, stack_bounds to) {
#if defined(QUILL_TEST_ASAN)
    __sanitizer_start_switch_fiber(fake_stack, to.bottom, to.size);
#else
    (void)fake_stack;
    (void)to;
#endif
}

// Call first thing after a switch arrived; returns the stack it came from.
inline stack_bounds switched_from(void* fake_stack) {
    stack_bounds from;
#if defined(QUILL_TEST_ASAN)
    __sanitizer_finish_switch_fiber(fake_stack, &from.bottom, &from.size);
#else
    (void)fake_stack;
#endif
    return from;
}

#endif
