// A context that runs on a stack of its own: the stack block holds, from the
// top down, the context object, the record below (stack, allocator, function)
// and then the machine stack. The one allocation is given back by the fiber
// itself when it ends, from the context it switches to last.
#ifndef QUILL_FIBER_DETAIL_FIBER_RECORD_HPP
#define QUILL_FIBER_DETAIL_FIBER_RECORD_HPP

#include <quill/context/stack_context.hpp>
#include <quill/detail/config.hpp>
#include <quill/fiber/detail/continuation.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace quill::fibers {
class context;
}

namespace quill::fibers::detail {

struct fiber_record {
    quill::context::stack_context stack;
    // Runs the function with the continuation the first resumption handed over;
    // returns the continuation to switch to at the end.
    quill::context::fiber (*run)(fiber_record* self, quill::context::fiber&& from);
    // Destroys the record and gives the stack back (the fiber has ended).
    void (*release)(fiber_record* self) noexcept;
    context* ctx = nullptr;
    // What the library keeps of this stack across switches.
    switch_identity identity;
};

template <class StackAlloc, class Fn>
struct fiber_record_of final : fiber_record {
    StackAlloc salloc;
    Fn fn;

    fiber_record_of(quill::context::stack_context const& s, StackAlloc&& a, Fn&& f, context* c)
        : salloc(std::move(a)), fn(std::move(f)) {
        stack = s;
        run = &run_;
        release = &release_;
        ctx = c;
    }

private:
    static quill::context::fiber run_(fiber_record* self, quill::context::fiber&& from) {
        return std::invoke(static_cast<fiber_record_of*>(self)->fn, std::move(from));
    }
    static void release_(fiber_record* self) noexcept {
        auto* record = static_cast<fiber_record_of*>(self);
        StackAlloc salloc = std::move(record->salloc);
        quill::context::stack_context stack = record->stack;
        record->~fiber_record_of();
        salloc.deallocate(stack);
    }
};

// Stores a new context's first continuation.
struct QUILL_FIBERS_DECL context_starter {
    static void set_continuation(context* ctx, quill::context::fiber&& c) noexcept;
};

// Prepares the machine context below `record` and runs it up to its first
// suspension, so that no user code runs yet; returns it suspended.
QUILL_FIBERS_DECL quill::context::fiber start_on_stack(fiber_record* record, void* sp,
                                                       std::size_t size);

// Throws fiber_error for a stack too small to hold a context and run, or
// when a sanitizer build of the library can take no more fibers.
QUILL_FIBERS_DECL void check_stack_room(std::size_t usable);

inline char* align_down(char* p, std::size_t alignment) noexcept {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(alignment - 1));
}

// Builds a Ctx with `ctx_args` at the top of a stack from `salloc`, with the
// record of `fn` below it, and leaves it suspended before `fn`. On return the
// stack belongs to the context.
template <class Ctx, class StackAlloc, class Fn, class... CtxArgs>
Ctx* make_context_on_stack(StackAlloc salloc, Fn fn, CtxArgs... ctx_args) {
    using record_type = fiber_record_of<StackAlloc, Fn>;
    quill::context::stack_context stack = salloc.allocate();
    char* const top = static_cast<char*>(stack.sp);
    char* const bottom = top - stack.size;
    char* const ctx_at = align_down(top - sizeof(Ctx), 256);
    char* const record_at = align_down(ctx_at - sizeof(record_type), 256);
    Ctx* ctx = nullptr;
    record_type* record = nullptr;
    try {
        check_stack_room(record_at > bottom + 64 ? static_cast<std::size_t>(record_at - 64 - bottom)
                                                 : 0);
        ctx = ::new (static_cast<void*>(ctx_at)) Ctx(ctx_args...);
        record = ::new (static_cast<void*>(record_at))
            record_type(stack, std::move(salloc), std::move(fn), ctx);
    } catch (...) {
        if (ctx)
            ctx->~Ctx();
        salloc.deallocate(stack);
        throw;
    }
    char* const machine_top = record_at - 64;
    context_starter::set_continuation(
        ctx, start_on_stack(record, machine_top, static_cast<std::size_t>(machine_top - bottom)));
    return ctx;
}

// A bare continuation on a stack of its own, suspended before `fn`. `fn`
// receives the continuation of whoever first resumes it and returns the one
// to switch to when it ends.
template <class StackAlloc, class Fn>
quill::context::fiber make_continuation(StackAlloc salloc, Fn fn) {
    using record_type = fiber_record_of<StackAlloc, Fn>;
    quill::context::stack_context stack = salloc.allocate();
    char* const top = static_cast<char*>(stack.sp);
    char* const bottom = top - stack.size;
    char* const record_at = align_down(top - sizeof(record_type), 256);
    record_type* record = nullptr;
    try {
        check_stack_room(record_at > bottom + 64 ? static_cast<std::size_t>(record_at - 64 - bottom)
                                                 : 0);
        record = ::new (static_cast<void*>(record_at))
            record_type(stack, std::move(salloc), std::move(fn), nullptr);
    } catch (...) {
        salloc.deallocate(stack);
        throw;
    }
    char* const machine_top = record_at - 64;
    return start_on_stack(record, machine_top, static_cast<std::size_t>(machine_top - bottom));
}

} // namespace quill::fibers::detail

#endif
