// The thread's active context and the start-up that gives a thread its main
// context, scheduler and dispatcher on first use.
#include "fiber/detail/thread_state.hpp"

#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/fiber_record.hpp>
#include <quill/fiber/fixedsize_stack.hpp>
#include <quill/fiber/operations.hpp>
#include <quill/fiber/scheduler.hpp>

#include <utility>

namespace quill::fibers {

namespace {

void start_thread(detail::thread_state& state) {
    if (state.init_count++ != 0)
        return;
    auto* main = new main_context();
    auto* sched = new scheduler();
    sched->attach_main_context(main);
    detail::bind_active_slot(*sched, &state.active);
    auto* dispatcher = detail::make_context_on_stack<dispatcher_context>(
        fixedsize_stack(), [sched](quill::context::fiber&&) { return sched->dispatch(); });
    sched->attach_dispatcher_context(detail::intrusive_ptr<context>(dispatcher));
    state.active = main;
}

// At thread exit (for the process's first thread: at exit()): the scheduler
// runs the remaining fibers to their end. Not when the exit is called from
// inside a fiber: that fiber can never end, so the fibers are left as they
// are and the process ends. Nor a second time.
void end_thread(detail::thread_state& state) {
    context* main = state.active;
    if (!main || !main->is_context(context::main_context))
        return;
    if (--state.init_count != 0)
        return;
    // The thread's own code has ended: its values go first, while its fibers
    // (which a cleanup may still use) can run; then the rest of its fibers.
    static_cast<main_context*>(main)->end_of_thread();
    if (state.process_ending)
        main->get_scheduler()->set_process_ending();
    delete main->get_scheduler();
    delete main;
    detail::close_stack_cache(state);
}

} // namespace

namespace {

[[gnu::noinline, gnu::cold]] context* first_use(detail::thread_state& state) {
    state.started = true;
    start_thread(state);
    detail::open_stack_cache(state);
    detail::call_at_thread_exit(&end_thread);
    return state.active;
}

} // namespace

context* context::active() {
    detail::thread_state& state = detail::current_thread_state();
    if (state.started) [[likely]]
        return state.active;
    return first_use(state);
}

// One call into the library per yield: context::active() is inlined here and
// context::yield is entered by a jump.
void this_fiber::yield() {
    context::active()->yield();
}

void context::reset_active() noexcept {
    detail::current_thread_state().active = nullptr;
}

} // namespace quill::fibers
