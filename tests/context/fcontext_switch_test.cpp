// Switching between contexts: values both ways, `from` handles, functions
// run on top of a resumed context, exceptions inside contexts, and contexts
// that move between threads.
#include "minitest.hpp"
#include "sanitizer_switch.hpp"
#include "test_stack.hpp"

#include <stdexcept>
#include <string>
#include <thread>

using ctx::jump_fcontext;
using ctx::ontop_fcontext;

namespace {

// Answers every value with ten times that value, forever.
void times_ten(fcontext_transfer t) {
    for (;;)
        t = jump_fcontext(t.from, as_data(as_value(t.data) * 10));
}

} // namespace

MINITEST_CASE(ping_pong_passes_values_both_ways) {
    test_stack stack;
    fcontext_t other = stack.make(times_ten);
    for (std::uintptr_t value : {std::uintptr_t(0), std::uintptr_t(1), std::uintptr_t(7),
                                 std::uintptr_t(0x123456789), ~std::uintptr_t(0) / 10}) {
        fcontext_transfer const back = jump_fcontext(other, as_data(value));
        MINITEST_CHECK_EQUAL(as_value(back.data), value * 10);
        MINITEST_CHECK(back.from != nullptr);
        other = back.from;
    }
}

namespace {

// Many values live across a switch, integer and floating point, so that the
// compiler keeps some in every callee-saved register it has.
double churn(std::uintptr_t seed, fcontext_t& peer) {
    std::uintptr_t a = seed + 1, b = seed * 3, c = seed ^ 0x55, d = seed + 11, e = seed * 7,
                   f = seed + 13;
    double x = double(seed) * 0.5, y = double(seed) + 0.25, z = double(seed) * 1.5,
           w = double(seed) - 2.0, v = double(seed) * 3.25, u = double(seed) + 9.0;
    peer = jump_fcontext(peer, as_data(seed)).from;
    return double(a + b + c + d + e + f) + x * y + z * w + v * u;
}

double churn_expected(std::uintptr_t seed) {
    std::uintptr_t a = seed + 1, b = seed * 3, c = seed ^ 0x55, d = seed + 11, e = seed * 7,
                   f = seed + 13;
    double x = double(seed) * 0.5, y = double(seed) + 0.25, z = double(seed) * 1.5,
           w = double(seed) - 2.0, v = double(seed) * 3.25, u = double(seed) + 9.0;
    return double(a + b + c + d + e + f) + x * y + z * w + v * u;
}

void churner(fcontext_transfer t) {
    fcontext_t peer = t.from;
    for (std::uintptr_t seed = 1000;; ++seed) {
        double volatile sink = churn(seed, peer);
        (void)sink;
    }
}

} // namespace

MINITEST_CASE(callee_saved_state_survives_switches) {
    test_stack stack;
    fcontext_t other = stack.make(churner);
    other = jump_fcontext(other, nullptr).from;
    for (std::uintptr_t seed = 1; seed < 50; ++seed)
        MINITEST_CHECK_EQUAL(churn(seed, other), churn_expected(seed));
}

namespace {

// main -> first -> second -> main, and back round the other way: each side
// resumes the others only through the handles it was given.
struct ring {
    fcontext_t second = nullptr;
    std::uintptr_t first_saw = 0;
    std::uintptr_t second_saw = 0;
};

void first_of_ring(fcontext_transfer t) {
    auto& r = *static_cast<ring*>(t.data);
    // Hand main's handle to the second context, which returns to main.
    fcontext_transfer const later = jump_fcontext(r.second, t.from);
    r.first_saw = as_value(later.data);
    jump_fcontext(later.from, as_data(1));
}

void second_of_ring(fcontext_transfer t) {
    // t.from is the first context; t.data is main.
    fcontext_transfer const later = jump_fcontext(static_cast<fcontext_t>(t.data), t.from);
    jump_fcontext(later.from, as_data(as_value(later.data) + 1));
}

} // namespace

MINITEST_CASE(from_handles_resume_the_right_context) {
    test_stack first_stack, second_stack;
    ring r;
    r.second = second_stack.make(second_of_ring);
    fcontext_transfer const t = jump_fcontext(first_stack.make(first_of_ring), &r);
    // The second context came back to main and handed over the first one.
    MINITEST_CHECK(t.from != nullptr);
    MINITEST_CHECK(t.data != nullptr);
    fcontext_t const second = t.from;
    fcontext_t const first = static_cast<fcontext_t>(t.data);

    fcontext_transfer const from_first = jump_fcontext(first, as_data(41));
    MINITEST_CHECK_EQUAL(r.first_saw, 41u);
    MINITEST_CHECK_EQUAL(as_value(from_first.data), 1u);

    fcontext_transfer const from_second = jump_fcontext(second, as_data(99));
    MINITEST_CHECK_EQUAL(as_value(from_second.data), 100u);
}

namespace {

struct ontop_probe {
    test_stack const* stack = nullptr;
    bool ran_on_target_stack = false;
    fcontext_t suspended = nullptr;
    void* data = nullptr;
};
ontop_probe probe;

// Runs on the resumed context's stack; keeps what it was given.
fcontext_transfer note_and_answer(fcontext_transfer t) {
    // The frame itself, not a local: a sanitizer may move locals elsewhere.
    probe.ran_on_target_stack = probe.stack->holds(__builtin_frame_address(0));
    probe.suspended = t.from;
    probe.data = t.data;
    return {t.from, as_data(as_value(t.data) + 5)};
}

// As the fiber library does: keep the handle elsewhere and answer zeros.
fcontext_transfer note_and_answer_zero(fcontext_transfer t) {
    probe.suspended = t.from;
    probe.data = t.data;
    return {nullptr, nullptr};
}

// Reports what each of its pending switches returned, and resumes the
// context that suspended (as noted by a zero-answering function when `from`
// came back zero).
void reporter(fcontext_transfer t) {
    static fcontext_transfer last;
    for (;;) {
        last = t;
        t = jump_fcontext(t.from != nullptr ? t.from : probe.suspended, &last);
    }
}

} // namespace

MINITEST_CASE(ontop_runs_a_function_whose_result_ends_the_pending_switch) {
    test_stack stack;
    probe = {};
    probe.stack = &stack;
    fcontext_t other = jump_fcontext(stack.make(reporter), nullptr).from;

    fcontext_transfer t = ontop_fcontext(other, as_data(10), note_and_answer);
    auto const* seen = static_cast<fcontext_transfer const*>(t.data);
    MINITEST_CHECK(probe.ran_on_target_stack);
    MINITEST_CHECK_EQUAL(as_value(probe.data), 10u);
    // The function saw main's handle, and the context got the function's record.
    MINITEST_CHECK(seen->from == probe.suspended);
    MINITEST_CHECK_EQUAL(as_value(seen->data), 15u);
    other = t.from;

    // Two zero words: the pending switch returns a zero handle.
    t = ontop_fcontext(other, as_data(20), note_and_answer_zero);
    seen = static_cast<fcontext_transfer const*>(t.data);
    MINITEST_CHECK(seen->from == nullptr);
    MINITEST_CHECK(seen->data == nullptr);
    MINITEST_CHECK_EQUAL(as_value(probe.data), 20u);
    other = t.from;

    // And the context goes on switching as before.
    t = jump_fcontext(other, as_data(30));
    seen = static_cast<fcontext_transfer const*>(t.data);
    MINITEST_CHECK_EQUAL(as_value(seen->data), 30u);
}

namespace {

struct unwind_to_the_switch {
    fcontext_t ordered_by;
};

// The two stacks of the exception test, and the sanitizer's view of them.
struct thrower_stacks {
    stack_bounds main;
    stack_bounds own;
    void* main_fake = nullptr;
    void* own_fake = nullptr;
};
thrower_stacks stacks;

fcontext_transfer leave_thrower(fcontext_t to, void* data) {
    switching_to(&stacks.own_fake, stacks.main);
    fcontext_transfer const t = jump_fcontext(to, data);
    switched_from(stacks.own_fake);
    return t;
}

fcontext_transfer enter_thrower(fcontext_t to, void* data,
                                ctx::fcontext_ontop_function fn = nullptr) {
    switching_to(&stacks.main_fake, stacks.own);
    fcontext_transfer const t = fn ? ontop_fcontext(to, data, fn) : jump_fcontext(to, data);
    switched_from(stacks.main_fake);
    return t;
}

fcontext_transfer throw_on_top(fcontext_transfer t) {
    switched_from(stacks.own_fake);
    throw unwind_to_the_switch{t.from};
}

// Throws and catches inside its own stack, then lets a function run on top of
// it throw out of its pending switch, and reports both.
void thrower(fcontext_transfer t) {
    stacks.main = switched_from(nullptr);
    int caught = 0;
    try {
        throw std::runtime_error("inside a context");
    } catch (std::runtime_error const& e) {
        caught = std::string(e.what()) == "inside a context" ? 1 : 0;
    }
    t = leave_thrower(t.from, as_data(caught));
    fcontext_t back = nullptr;
    try {
        leave_thrower(t.from, as_data(2));
    } catch (unwind_to_the_switch const& u) {
        back = u.ordered_by;
    }
    leave_thrower(back, as_data(3));
}

} // namespace

MINITEST_CASE(exceptions_unwind_within_a_context) {
    test_stack stack;
    stacks = {};
    stacks.own = {stack.bottom(), stack.size()};
    fcontext_transfer t = enter_thrower(stack.make(thrower), nullptr);
    MINITEST_CHECK_EQUAL(as_value(t.data), 1u);
    t = enter_thrower(t.from, nullptr);
    MINITEST_CHECK_EQUAL(as_value(t.data), 2u);
    t = enter_thrower(t.from, nullptr, throw_on_top);
    MINITEST_CHECK_EQUAL(as_value(t.data), 3u);
}

MINITEST_CASE(a_context_resumes_on_another_thread) {
    test_stack stack;
    fcontext_t other = jump_fcontext(stack.make(times_ten), as_data(1)).from;
    std::uintptr_t answer = 0;
    std::thread([&] {
        fcontext_transfer const t = jump_fcontext(other, as_data(4));
        answer = as_value(t.data);
        other = t.from;
    }).join();
    MINITEST_CHECK_EQUAL(answer, 40u);
    MINITEST_CHECK_EQUAL(as_value(jump_fcontext(other, as_data(5)).data), 50u);
}

MINITEST_MAIN()
