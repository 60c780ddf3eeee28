// The thread-block words a context carries: its stack bounds and fiber data
// are in the thread block while it runs, and the thread's own are back when
// it leaves, on whichever thread it runs.
#include "minitest.hpp"
#include "test_stack.hpp"

#include <cstring>
#include <thread>

using ctx::jump_fcontext;

namespace {

struct thread_block_words {
    void* exception_list;
    void* stack_base;
    void* stack_limit;
    void* deallocation_stack;
    void* fiber_data;
    bool operator==(thread_block_words const&) const = default;
};

// The running thread's block. Volatile: a context may be resumed on another
// thread between two reads. (NtCurrentTeb's intrinsic trips GCC's
// array-bounds warning.)
unsigned char* thread_block() {
    unsigned char* teb;
    asm volatile("movq %%gs:0x30, %0" : "=r"(teb));
    return teb;
}

thread_block_words read_thread_block() {
    unsigned char* const teb = thread_block();
    auto const word = [teb](std::size_t offset) {
        void* value;
        std::memcpy(&value, teb + offset, sizeof value);
        return value;
    };
    return {word(TEB_EXCEPTION_LIST), word(TEB_STACK_BASE), word(TEB_STACK_LIMIT),
            word(TEB_DEALLOCATION_STACK), word(TEB_FIBER_DATA)};
}

void set_fiber_data(void* value) {
    std::memcpy(thread_block() + TEB_FIBER_DATA, &value, sizeof value);
}

// Reports its thread-block words; after the first report it sets its own
// fiber data and reports again at every resumption.
void reporter(fcontext_transfer t) {
    static thread_block_words seen;
    seen = read_thread_block();
    t = jump_fcontext(t.from, &seen);
    set_fiber_data(&seen);
    for (;;) {
        seen = read_thread_block();
        t = jump_fcontext(t.from, &seen);
    }
}

} // namespace

MINITEST_CASE(a_running_context_sees_its_own_stack_bounds) {
    test_stack stack;
    // An unaligned top: the bounds keep it as given.
    unsigned char* const sp = stack.top() - 9;
    std::size_t const size = stack.size() - 9 - 256;
    thread_block_words const mine = read_thread_block();

    fcontext_transfer t = jump_fcontext(ctx::make_fcontext(sp, size, reporter), nullptr);
    auto const& theirs = *static_cast<thread_block_words const*>(t.data);
    MINITEST_CHECK(theirs.stack_base == sp);
    MINITEST_CHECK(theirs.stack_limit == sp - size);
    MINITEST_CHECK(theirs.deallocation_stack == sp - size);
    MINITEST_CHECK(theirs.fiber_data == nullptr);
    MINITEST_CHECK(theirs.exception_list == reinterpret_cast<void*>(~std::uintptr_t(0)));
    MINITEST_CHECK(read_thread_block() == mine);

    // Its fiber data stays its own.
    t = jump_fcontext(t.from, nullptr);
    MINITEST_CHECK(theirs.fiber_data == t.data);
    MINITEST_CHECK(theirs.stack_base == sp);
    MINITEST_CHECK(read_thread_block() == mine);
}

MINITEST_CASE(the_words_travel_with_a_context_to_another_thread) {
    test_stack stack;
    fcontext_t other = jump_fcontext(stack.make(reporter), nullptr).from;
    other = jump_fcontext(other, nullptr).from;

    thread_block_words theirs{}, before{}, after{};
    std::thread([&] {
        before = read_thread_block();
        fcontext_transfer const t = jump_fcontext(other, nullptr);
        theirs = *static_cast<thread_block_words const*>(t.data);
        after = read_thread_block();
        other = t.from;
    }).join();
    MINITEST_CHECK(theirs.stack_base == stack.top());
    MINITEST_CHECK(theirs.stack_limit == stack.bottom());
    MINITEST_CHECK(theirs.fiber_data != nullptr);
    MINITEST_CHECK(after == before);
    MINITEST_CHECK(after.stack_base != stack.top());
}

MINITEST_MAIN()
