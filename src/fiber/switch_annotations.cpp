// The run-time's exception-handling state per thread, and what the
// sanitizers are told of each switch in sanitizer builds of the library.
#include "fiber/detail/switch_annotations.hpp"

#include <quill/fiber/exceptions.hpp>

#include <atomic>
#include <system_error>

#include <cxxabi.h>

#if defined(_LIBCPP_VERSION)
// libc++abi exports the same function as libstdc++, with the same state
// behind it, but its <cxxabi.h> leaves it undeclared.
namespace __cxxabiv1 {
struct __cxa_eh_globals;
extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept;
} // namespace __cxxabiv1
#endif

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
#endif

#if defined(QUILL_FIBERS_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(QUILL_FIBERS_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace quill::fibers::detail {

// libstdc++ (on Linux and in MinGW-w64 alike) and libc++abi keep, per thread, the list of
// exceptions being handled and the count of those thrown and not yet caught,
// in that order: what std::current_exception, `throw;` and
// std::uncaught_exceptions read.
static_assert(sizeof(eh_state) == 2 * sizeof(void*));

eh_state* find_eh_state(thread_state&) noexcept {
    return reinterpret_cast<eh_state*>(abi::__cxa_get_globals());
}

switch_identity* first_switch(thread_state& state) noexcept {
    state.eh = find_eh_state(state);
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    annotate_own_stack(&state.own_stack);
#endif
    state.running = &state.own_stack;
    return state.running;
}

#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)

#if defined(QUILL_FIBERS_TSAN)
namespace {
// ThreadSanitizer counts every fiber as a thread and ends the process once
// 8,128 are alive; this many fibers leave the rest to threads.
constexpr long tsan_fiber_limit = 8000;
std::atomic<long> tsan_fibers{0};
} // namespace
#endif

void check_annotation_room() {
#if defined(QUILL_FIBERS_TSAN)
    if (tsan_fibers.load(std::memory_order_relaxed) >= tsan_fiber_limit)
        throw fiber_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                          "quill fiber: ThreadSanitizer builds hold at most 8000 fibers at once");
#endif
}

void annotate_own_stack([[maybe_unused]] switch_identity* id) noexcept {
#if defined(QUILL_FIBERS_TSAN)
    id->tsan_fiber = __tsan_get_current_fiber();
#endif
}

void annotate_create([[maybe_unused]] switch_identity* id) noexcept {
#if defined(QUILL_FIBERS_TSAN)
    tsan_fibers.fetch_add(1, std::memory_order_relaxed);
    id->tsan_fiber = __tsan_create_fiber(0);
#endif
}

void annotate_destroy(switch_identity* id) noexcept {
#if defined(QUILL_FIBERS_TSAN)
    __tsan_destroy_fiber(id->tsan_fiber);
    tsan_fibers.fetch_sub(1, std::memory_order_relaxed);
#endif
    id->tsan_fiber = nullptr;
}

void annotate_before([[maybe_unused]] switch_identity* target,
                     [[maybe_unused]] switch_save* save) noexcept {
#if defined(QUILL_FIBERS_ASAN)
    __sanitizer_start_switch_fiber(save ? &save->fake_stack : nullptr, target->stack_bottom,
                                   target->stack_size);
#endif
#if defined(QUILL_FIBERS_TSAN)
    __tsan_switch_to_fiber(target->tsan_fiber, 0);
#endif
}

void annotate_after([[maybe_unused]] thread_state& state,
                    [[maybe_unused]] switch_save* save) noexcept {
#if defined(QUILL_FIBERS_ASAN)
    void const* old_bottom = nullptr;
    std::size_t old_size = 0;
    __sanitizer_finish_switch_fiber(save ? save->fake_stack : nullptr, &old_bottom, &old_size);
    // Only a thread's own stack has unknown bounds; it never leaves its thread.
    switch_identity& own = state.own_stack;
    if (state.arrived == &own && own.stack_size == 0) {
        own.stack_bottom = old_bottom;
        own.stack_size = old_size;
    }
#endif
}

#endif

} // namespace quill::fibers::detail
