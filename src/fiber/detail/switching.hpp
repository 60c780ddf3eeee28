// The library's two ways of switching to a continuation, with the sanitizers
// told, and the making of a continuation from what a switch hands over.
#ifndef QUILL_SRC_FIBER_DETAIL_SWITCHING_HPP
#define QUILL_SRC_FIBER_DETAIL_SWITCHING_HPP

#include "fiber/detail/switch_annotations.hpp"

#include <quill/context/fcontext.hpp>
#include <quill/fiber/detail/continuation.hpp>

#include <exception>
#include <utility>

namespace quill::fibers::detail {

using quill::context::fcontext_ontop_function;
using quill::context::fcontext_t;
using quill::context::fcontext_transfer;

struct continuation_access {
    static fcontext_t take(quill::context::fiber& c, switch_identity*& identity) noexcept {
        identity = std::exchange(c.m_identity, nullptr);
        return std::exchange(c.m_fctx, nullptr);
    }
    static quill::context::fiber make(fcontext_t handle,
                                      [[maybe_unused]] switch_identity* identity) noexcept {
        quill::context::fiber c;
        c.m_fctx = handle;
        c.m_identity = handle ? identity : nullptr;
        return c;
    }
    // make() straight into an empty continuation: what a switch stores into
    // the context it suspended, without a move assignment that checks for a
    // continuation to unwind.
    static void store(quill::context::fiber& c, fcontext_t handle,
                      [[maybe_unused]] switch_identity* identity) noexcept {
        c.m_fctx = handle;
        c.m_identity = handle ? identity : nullptr;
    }
    // The two halves of store(), for a switch that knows the identity of the
    // stack it leaves before it switches: the identity, into the empty
    // continuation of the context that switches (what it holds counts only
    // with a handle), then the handle on the far side.
    static void store_identity(quill::context::fiber& c, switch_identity* identity) noexcept {
        c.m_identity = identity;
    }
    static void store_handle(quill::context::fiber& c, fcontext_t handle) noexcept {
        c.m_fctx = handle;
    }
};

// Inline, so that a switch costs few frames: each return after a switch is
// one the processor mispredicts.
// Not noexcept: a forced unwinding leaves a suspended stack through them.
inline fcontext_transfer jump_to(quill::context::fiber&& target, void* data) {
    switch_identity* identity = nullptr;
    fcontext_t const to = continuation_access::take(target, identity);
    switch_save save;
    before_switch(identity, &save);
    fcontext_transfer const t = quill::context::jump_fcontext(to, data);
    after_switch(&save);
    return t;
}

inline fcontext_transfer ontop_to(quill::context::fiber&& target, void* data,
                                  fcontext_ontop_function fn) {
    switch_identity* identity = nullptr;
    fcontext_t const to = continuation_access::take(target, identity);
    switch_save save;
    before_switch(identity, &save);
    fcontext_transfer const t = quill::context::ontop_fcontext(to, data, fn);
    after_switch(&save);
    return t;
}

#if defined(_WIN32)
extern "C" void quill_fibers_switch_last(fcontext_t to, void* data, fcontext_ontop_function fn);
#endif

// ontop_fcontext as the caller's tail call, for a switch after which the
// caller has nothing left to do and whose result is known to be empty
// (platform/win32 supplies the result buffer there); the caller has done
// before_switch. Without sanitizers only: they are told of a switch after it
// returns. Not noexcept: a forced unwinding leaves a suspended stack through
// it when it is not a tail call.
inline void switch_last(fcontext_t to, void* data, fcontext_ontop_function fn) {
#if defined(_WIN32)
    quill_fibers_switch_last(to, data, fn);
#else
    quill::context::ontop_fcontext(to, data, fn);
#endif
}

// The last switch of a stack that is then given back.
[[noreturn]] inline void exit_to(quill::context::fiber&& target, void* data,
                                 fcontext_ontop_function fn) noexcept {
    switch_identity* identity = nullptr;
    fcontext_t const to = continuation_access::take(target, identity);
    before_switch(identity, nullptr);
    quill::context::ontop_fcontext(to, data, fn);
    std::terminate(); // a fiber that has ended is never resumed
}

// The continuation of the context that has just switched to the running one.
inline quill::context::fiber arrived_from(fcontext_t from) noexcept {
    if (!from)
        return {};
    return continuation_access::make(from, identity_arrived_from());
}
// The same, stored into `into`, which is empty.
inline void store_arrived_from(quill::context::fiber& into, fcontext_t from) noexcept {
    continuation_access::store(into, from, identity_arrived_from());
}

} // namespace quill::fibers::detail

#endif
