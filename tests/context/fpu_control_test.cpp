// MXCSR and the x87 control word belong to each context: a new context
// starts with its creator's, and a change in one context stays there.
#include "minitest.hpp"
#include "test_stack.hpp"

using ctx::jump_fcontext;

namespace {

// Rounding control fields.
constexpr std::uint32_t mxcsr_rounding = 0x6000;
constexpr std::uint32_t mxcsr_down = 0x2000;
constexpr std::uint32_t mxcsr_toward_zero = 0x6000;
constexpr std::uint16_t x87_rounding = 0x0C00;
// Both units encode a direction alike but at different bit positions: down is 01 in either field,
// 0x2000 in MXCSR and 0x0400 here.
constexpr std::uint16_t x87_up = 0x0800;
constexpr std::uint16_t x87_down = 0x0400;

std::uint32_t mxcsr() {
    std::uint32_t value;
    // The instruction stores only to memory, hence the local. Without volatile the compiler could
    // reuse an earlier reading, as nothing tells it that a switch may change the register.
    asm volatile("stmxcsr %0" : "=m"(value));
    return value;
}

void set_mxcsr(std::uint32_t value) {
    asm volatile("ldmxcsr %0" : : "m"(value));
}

std::uint16_t x87_control_word() {
    std::uint16_t value;
    asm volatile("fnstcw %0" : "=m"(value));
    return value;
}

void set_x87_control_word(std::uint16_t value) {
    asm volatile("fldcw %0" : : "m"(value));
}

// Equality compares whole words, including the exception flags MXCSR accumulates, so
// floating-point arithmetic between two readings can make them differ.
struct control_words {
    std::uint32_t mxcsr;
    std::uint16_t x87;
    bool operator==(control_words const&) const = default;
};

control_words current() {
    return {mxcsr(), x87_control_word()};
}

void set(control_words words) {
    set_mxcsr(words.mxcsr);
    set_x87_control_word(words.x87);
}

// Reports its words, then switches to rounding toward zero (SSE) and down
// (x87) and reports them again at every resumption.
void rounder(fcontext_transfer t) {
    // This lives on the context's own stack, so the pointer handed out stays valid while the
    // context is suspended.
    control_words words = current();
    // The first report precedes any change and therefore shows the words the context was started
    // with.
    t = jump_fcontext(t.from, &words);
    set({(mxcsr() & ~mxcsr_rounding) | mxcsr_toward_zero,
         static_cast<std::uint16_t>((x87_control_word() & ~x87_rounding) | x87_down)});
    for (;;) {
        // Read from the registers again after each switch, so that a setting leaking in from the
        // resumer would show.
        words = current();
        t = jump_fcontext(t.from, &words);
    }
}

// Must be declared before the words are changed, since it captures them on construction and
// restores them at scope end.
struct saved_words {
    control_words before = current();
    ~saved_words() { set(before); }
};

} // namespace

MINITEST_CASE(a_new_context_starts_with_its_creators_control_words) {
    saved_words const keep;
    // Only the rounding fields change: an MXCSR of 0x1F80 becomes 0x3F80, and an x87 word of
    // 0x037F becomes 0x0B7F.
    control_words const at_creation{
        (keep.before.mxcsr & ~mxcsr_rounding) | mxcsr_down,
        static_cast<std::uint16_t>((keep.before.x87 & ~x87_rounding) | x87_up)};
    set(at_creation);
    test_stack stack;
    // Created while the altered words are loaded, but first entered after they are restored, so
    // creation-time and entry-time words can be told apart.
    fcontext_t const other = stack.make(rounder);
    set(keep.before);

    fcontext_transfer const t = jump_fcontext(other, nullptr);
    MINITEST_CHECK(*static_cast<control_words*>(t.data) == at_creation);
    MINITEST_CHECK(current() == keep.before);
}

MINITEST_CASE(each_context_keeps_its_own_rounding) {
    saved_words const keep;
    test_stack stack;
    fcontext_t other = jump_fcontext(stack.make(rounder), nullptr).from;
    control_words const main_words{
        (keep.before.mxcsr & ~mxcsr_rounding) | mxcsr_down,
        static_cast<std::uint16_t>((keep.before.x87 & ~x87_rounding) | x87_up)};
    set(main_words);
    // The first round makes the context change its rounding; the later two show that the change
    // lasts across switches.
    for (int round = 0; round < 3; ++round) {
        fcontext_transfer const t = jump_fcontext(other, nullptr);
        other = t.from;
        auto const& theirs = *static_cast<control_words*>(t.data);
        MINITEST_CHECK_EQUAL(theirs.mxcsr & mxcsr_rounding, mxcsr_toward_zero);
        MINITEST_CHECK_EQUAL(theirs.x87 & x87_rounding, x87_down);
        MINITEST_CHECK(current() == main_words);
    }
}

MINITEST_MAIN()
