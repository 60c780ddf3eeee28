// The initial frame make_fcontext builds: where it lies for any stack top,
// which words it writes, and that it touches nothing else.
#include "minitest.hpp"
#include "test_stack.hpp"

#include <cstring>
#include <vector>

using ctx::jump_fcontext;
using ctx::detail::saved_frame;

namespace {

constexpr unsigned char fill = 0xA5;

std::uintptr_t address(void const* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

std::uint32_t current_mxcsr() {
    std::uint32_t value;
    asm volatile("stmxcsr %0" : "=m"(value));
    return value;
}

std::uint16_t current_x87_control_word() {
    std::uint16_t value;
    asm volatile("fnstcw %0" : "=m"(value));
    return value;
}

void never_run(fcontext_transfer) {}

struct written {
    std::size_t offset;
    std::size_t size;
};

// The bytes of the frame make_fcontext writes, from the handle.
std::vector<written> written_by_make() {
#if defined(_WIN32)
    return {{FCONTEXT_MXCSR, 4},
            {FCONTEXT_X87_CW, 2},
            {FCONTEXT_EXCEPTION_LIST, 8},
            {FCONTEXT_FIBER_DATA, 8},
            {FCONTEXT_DEALLOCATION_STACK, 8},
            {FCONTEXT_STACK_LIMIT, 8},
            {FCONTEXT_STACK_BASE, 8},
            {FCONTEXT_RBX, 8},
            {FCONTEXT_RBP, 8},
            {FCONTEXT_RESULT, 8},
            {FCONTEXT_RETURN_ADDRESS, 8}};
#else
    return {{FCONTEXT_MXCSR, 4},
            {FCONTEXT_X87_CW, 2},
            {FCONTEXT_RBX, 8},
            {FCONTEXT_RBP, 8},
            {FCONTEXT_RETURN_ADDRESS, 8}};
#endif
}

} // namespace

// How far below the stack's end the top passed to make_fcontext lies.
constexpr std::size_t top_offsets[] = {0, 1, 7, 8, 15, 16, 33};

MINITEST_CASE(the_frame_lies_below_the_top_rounded_down_to_16) {
    for (std::size_t const below : top_offsets) {
        test_stack stack(16 * 1024);
        std::memset(stack.bottom(), fill, stack.size());
        unsigned char* const sp = stack.top() - below;
        std::size_t const size = stack.size() - below;
        fcontext_t const handle = ctx::make_fcontext(sp, size, never_run);

        std::uintptr_t const rounded = address(sp) & ~std::uintptr_t(15);
        MINITEST_CHECK_EQUAL(address(handle), rounded - FCONTEXT_INITIAL_SIZE);
        MINITEST_CHECK_EQUAL(address(handle) % 16, 0u);

        auto const& frame = *static_cast<saved_frame const*>(handle);
        MINITEST_CHECK(frame.rbx == reinterpret_cast<void*>(&never_run));
        MINITEST_CHECK(frame.return_address != nullptr);
        MINITEST_CHECK_EQUAL(frame.mxcsr, current_mxcsr());
        MINITEST_CHECK_EQUAL(frame.x87_control_word, current_x87_control_word());
#if defined(_WIN32)
        MINITEST_CHECK(frame.rbp != nullptr);
        MINITEST_CHECK(frame.rbp != frame.return_address);
        MINITEST_CHECK_EQUAL(address(frame.result), rounded - FCONTEXT_INITIAL_TRANSFER);
        MINITEST_CHECK(frame.fiber_data == nullptr);
        MINITEST_CHECK(frame.exception_list == reinterpret_cast<void*>(~std::uintptr_t(0)));
        // The bounds keep the top as given, not as rounded.
        MINITEST_CHECK(frame.stack_base == sp);
        MINITEST_CHECK(frame.stack_limit == sp - size);
        MINITEST_CHECK(frame.deallocation_stack == sp - size);
#else
        MINITEST_CHECK(frame.rbp == nullptr);
#endif

        // Nothing else is written: not the rest of the frame, not the bytes
        // between the rounded top and the top, not the stack below.
        std::vector<bool> expected_written(stack.size(), false);
        std::size_t const frame_at = address(handle) - address(stack.bottom());
        for (written const w : written_by_make())
            for (std::size_t i = 0; i < w.size; ++i)
                expected_written[frame_at + w.offset + i] = true;
        std::size_t untouched_but_changed = 0;
        for (std::size_t i = 0; i < stack.size(); ++i)
            if (!expected_written[i] && stack.bottom()[i] != fill)
                ++untouched_but_changed;
        MINITEST_CHECK_EQUAL(untouched_but_changed, 0u);
    }
}

namespace {

struct first_run {
    bool stack_aligned = false;
    bool on_its_stack = false;
    test_stack const* stack = nullptr;
};

// Reports whether it was entered with the stack alignment of the
// convention: the compiler places a 16-aligned local without realigning.
void report_alignment(fcontext_transfer t) {
    alignas(16) unsigned char volatile probe[16] = {};
    auto& run = *static_cast<first_run*>(t.data);
    run.stack_aligned = address(const_cast<unsigned char*>(probe)) % 16 == 0;
    // The frame itself, not a local: a sanitizer may move locals elsewhere.
    run.on_its_stack = run.stack->holds(__builtin_frame_address(0));
    jump_fcontext(t.from, nullptr);
}

} // namespace

MINITEST_CASE(an_unaligned_top_still_gives_an_aligned_entry) {
    for (std::size_t const below : top_offsets) {
        test_stack stack(16 * 1024);
        unsigned char* const sp = stack.top() - below;
        std::memset(sp - 1, fill, below + 1);
        first_run run;
        run.stack = &stack;
        jump_fcontext(ctx::make_fcontext(sp, stack.size() - below, report_alignment), &run);
        MINITEST_CHECK(run.stack_aligned);
        MINITEST_CHECK(run.on_its_stack);
        // The bytes from the top given to the stack's end stay the caller's.
        for (std::size_t i = 0; i < below; ++i)
            MINITEST_CHECK_EQUAL(unsigned(sp[i]), unsigned(fill));
    }
}

MINITEST_MAIN()
