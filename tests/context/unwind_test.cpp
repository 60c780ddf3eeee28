// The unwinder walks a context's stack down to its entry function and stops
// there cleanly, also from a function run on top of a resumed context.
#include "minitest.hpp"
#include "test_stack.hpp"

#include <cstring>
#include <unwind.h>

using ctx::jump_fcontext;

namespace {

struct walk {
    int frames = 0;
    _Unwind_Ptr last_ip = 1;
    _Unwind_Reason_Code end = _URC_NO_REASON;
};

_Unwind_Reason_Code count_frame(_Unwind_Context* context, void* data) {
    auto& w = *static_cast<walk*>(data);
    w.last_ip = _Unwind_GetIP(context);
    // A runaway walk through foreign memory would go on and on.
    return ++w.frames > 64 ? _URC_NORMAL_STOP : _URC_NO_REASON;
}

[[gnu::noinline]] walk walk_from_here(int depth) {
    if (depth > 0) {
        walk const w = walk_from_here(depth - 1);
        asm volatile(""); // keeps the recursion a real call
        return w;
    }
    walk w;
    w.end = _Unwind_Backtrace(count_frame, &w);
    return w;
}

walk from_entry, from_ontop;

fcontext_transfer walk_on_top(fcontext_transfer t) {
    from_ontop = walk_from_here(3);
    return t;
}

void walker(fcontext_transfer t) {
    from_entry = walk_from_here(3);
    t = jump_fcontext(t.from, nullptr);
    jump_fcontext(t.from, nullptr);
}

} // namespace

MINITEST_CASE(the_unwinder_stops_at_a_contexts_bottom) {
    // Whatever lies above the context's top must not look like more frames.
    test_stack stack;
    unsigned char* const sp = stack.top() - 64;
    std::memset(sp, 0xA5, 64);
    fcontext_t const other =
        jump_fcontext(ctx::make_fcontext(sp, stack.size() - 64, walker), nullptr).from;
    ctx::ontop_fcontext(other, nullptr, walk_on_top);

    for (walk const& w : {from_entry, from_ontop}) {
        MINITEST_CHECK_EQUAL(int(w.end), int(_URC_END_OF_STACK));
        // The walk ends on the bottom's missing return address, not on a
        // word of whatever memory lies beyond.
        MINITEST_CHECK_EQUAL(w.last_ip, _Unwind_Ptr(0));
        // The recursion, the entry function and the context's bottom, and no
        // more than a handful besides.
        MINITEST_CHECK(w.frames >= 5);
        MINITEST_CHECK(w.frames <= 12);
    }
}

MINITEST_MAIN()
