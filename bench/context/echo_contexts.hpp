// The far side of each round trip: a context that switches straight back,
// once for every switching mechanism measured.
#ifndef QUILL_BENCH_CONTEXT_ECHO_CONTEXTS_HPP
#define QUILL_BENCH_CONTEXT_ECHO_CONTEXTS_HPP

#include "reference_switch.hpp"

#include <quill/context/fcontext.hpp>
#include <quill/context/stack_traits.hpp>

#include <coroutine>
#include <exception>
#include <vector>

namespace bench {

namespace ctx = quill::context;

// Each resumption yields a new `from`, which the next jump must use, because the caller has
// suspended at a new point. The loop never returns, so the context has no exit path.
inline void fcontext_echo(ctx::fcontext_transfer t) {
    for (;;)
        t = ctx::jump_fcontext(t.from, t.data);
}

inline void reference_echo(ctx::fcontext_transfer t) {
    for (;;)
        t = quill_bench_reference_switch(t.from, t.data);
}

// A jump_fcontext context, started and waiting for the first round trip.
class fcontext_peer {
public:
    fcontext_peer() : stack_(ctx::stack_traits::default_size()) {
        // make_fcontext takes the top of the stack, as stacks grow downwards. The first jump
        // enters the echo loop, which jumps straight back, so `other_` ends up at a point inside
        // the loop and start-up stays out of the timing.
        other_ = ctx::jump_fcontext(ctx::make_fcontext(stack_.data() + stack_.size(), stack_.size(),
                                                       fcontext_echo),
                                    nullptr)
                     .from;
    }
    // The handle is replaced after every jump, since the old one names a suspension already
    // resumed. `this` is only a payload: the echo returns it and it is dropped.
    void round_trip() { other_ = ctx::jump_fcontext(other_, this).from; }

private:
    // Memory the echo context runs on, so it must live as long as `other_` is used.
    std::vector<unsigned char> stack_;
    ctx::fcontext_t other_;
};

// The same with the reference switch.
class reference_peer {
public:
    reference_peer() : stack_(ctx::stack_traits::default_size()) {
        // Takes the bottom and the top of the stack, where make_fcontext takes the top and the
        // size.
        other_ = quill_bench_reference_switch(make_reference_context(stack_.data(),
                                                                     stack_.data() + stack_.size(),
                                                                     reference_echo),
                                              nullptr)
                     .from;
    }
    void round_trip() { other_ = quill_bench_reference_switch(other_, this).from; }

private:
    std::vector<unsigned char> stack_;
    void* other_;
};

// A stackless C++20 coroutine that suspends at every resumption.
class coroutine_peer {
public:
    struct promise_type {
        coroutine_peer get_return_object() {
            return coroutine_peer(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // start() returns before the body runs, so the first round_trip() enters the loop and
        // stops at its first co_await.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    static coroutine_peer start() {
        for (;;)
            co_await std::suspend_always{};
    }

    coroutine_peer(coroutine_peer&& other) noexcept : handle_(other.handle_) {
        // Leaves one owner of the coroutine frame, so it is destroyed once.
        other.handle_ = nullptr;
    }
    ~coroutine_peer() {
        if (handle_)
            handle_.destroy();
    }
    // Resuming runs the body to its next co_await, which returns here: two switches.
    void round_trip() { handle_.resume(); }

private:
    explicit coroutine_peer(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> handle_;
};

} // namespace bench

#endif
