// Switching between continuations, and the life of a context on its own
// stack: its start, its first resumption and its end.
#include "fiber/detail/exit_unwind.hpp"
#include "fiber/detail/switch_annotations.hpp"
#include "fiber/detail/switching.hpp"

#include <quill/fiber/context.hpp>
#include <quill/fiber/detail/continuation.hpp>
#include <quill/fiber/detail/fiber_record.hpp>
#include <quill/fiber/exceptions.hpp>

#include <exception>
#include <utility>

namespace quill::fibers::detail {

using quill::context::jump_fcontext;
using quill::context::make_fcontext;
using quill::context::ontop_fcontext;

namespace {

switch_identity* identity_of(fiber_record* record) noexcept {
    return &record->identity;
}

// Runs on the stack being unwound.
fcontext_transfer unwind_fn(fcontext_transfer t) {
    after_switch(nullptr);
    quill::context::detail::forced_unwind e;
    e.from = t.from;
    e.identity = identity_arrived_from();
    throw e;
}

// Runs on the stack switched to after a fiber has ended: gives the fiber's
// stack back.
fcontext_transfer exit_fn(fcontext_transfer t) {
    auto* record = static_cast<fiber_record*>(t.data);
    identity_destroy(identity_of(record));
    record->release(record);
    return {nullptr, nullptr};
}

void entry_fn(fcontext_transfer t) noexcept {
    auto* record = static_cast<fiber_record*>(t.data);
    after_switch(nullptr);
    // Back to the creator at once: nothing runs before the first resumption.
    t = jump_to(arrived_from(t.from), nullptr);
    quill::context::fiber next = arrived_from(t.from);
    bool unwound_at_exit = false;
    try {
        next = record->run(record, std::move(next));
    } catch (quill::context::detail::forced_unwind const& e) {
        next = continuation_access::make(e.from, e.identity);
    } catch (exit_unwind const&) {
        unwound_at_exit = true;
    } catch (...) {
        std::terminate();
    }
    // A worker unwound at the end of the process ends as its function's
    // return would have ended it (outside the handler: it switches away).
    if (unwound_at_exit)
        next = record->ctx->terminate();
    exit_to(std::move(next), record, &exit_fn);
}

} // namespace

void check_stack_room(std::size_t usable) {
    // Room for the first frames, the switch record and a signal frame or two.
    if (usable < 4096)
        throw fiber_error(std::make_error_code(std::errc::invalid_argument),
                          "quill fiber: stack too small");
#if defined(QUILL_FIBERS_ANNOTATED_SWITCHES)
    check_annotation_room();
#endif
}

quill::context::fiber start_on_stack(fiber_record* record, void* sp, std::size_t size) {
    identity_create(identity_of(record), record->stack);
    fcontext_t const fresh = make_fcontext(sp, size, &entry_fn);
    switch_save save;
    before_switch(identity_of(record), &save);
    fcontext_transfer const t = jump_fcontext(fresh, record);
    after_switch(&save);
    return arrived_from(t.from);
}

} // namespace quill::fibers::detail

namespace quill::context {

fiber fiber::resume() && {
    auto const t = ::quill::fibers::detail::jump_to(std::move(*this), nullptr);
    return ::quill::fibers::detail::arrived_from(t.from);
}

void fiber::unwind_() noexcept {
    // Comes back once the unwound context has ended.
    auto const t = ::quill::fibers::detail::ontop_to(std::move(*this), nullptr,
                                                     &::quill::fibers::detail::unwind_fn);
    ::quill::fibers::detail::arrived_from(t.from);
}

} // namespace quill::context
