// Stack sizes and the stack descriptor.
#include "minitest.hpp"

#include <quill/context/stack_context.hpp>
#include <quill/context/stack_traits.hpp>

#include <cstddef>
#include <thread>
#include <type_traits>
#include <vector>

using quill::context::stack_context;
using quill::context::stack_traits;

// The sizes are 128 KiB, 8 KiB and 1 GiB. A finite maximum is reported even though is_unbounded is
// true.
MINITEST_CASE(stack_traits_report_the_fixed_sizes) {
    MINITEST_CHECK(stack_traits::is_unbounded());
    MINITEST_CHECK_EQUAL(stack_traits::default_size(), 131072u);
    MINITEST_CHECK_EQUAL(stack_traits::minimum_size(), 8192u);
    MINITEST_CHECK_EQUAL(stack_traits::maximum_size(), 1073741824u);
}

MINITEST_CASE(page_size_is_the_systems_and_the_same_on_every_call) {
    std::size_t const size = stack_traits::page_size();
    MINITEST_CHECK(size >= 4096);
    // Zero only for a power of two, given the check above: 4096 & 4095 is 0, but 6144 & 6143 is
    // 4096.
    MINITEST_CHECK_EQUAL(size & (size - 1), 0u);

    // Threads that ask at once all get the same answer.
    std::vector<std::size_t> seen(8);
    // Each thread writes its own element of a vector that is never resized, so the references stay
    // valid and no lock is needed.
    std::vector<std::thread> threads;
    for (auto& s : seen)
        threads.emplace_back([&s] { s = stack_traits::page_size(); });
    // Joining first makes the threads' writes visible to the reads below.
    for (auto& t : threads)
        t.join();
    for (std::size_t const s : seen)
        MINITEST_CHECK_EQUAL(s, size);
}

MINITEST_CASE(stack_context_is_two_words_that_copy_together) {
    static_assert(sizeof(stack_context) == 16);
    static_assert(offsetof(stack_context, size) == 0);
    static_assert(offsetof(stack_context, sp) == 8);

    // Declared without an initializer, so the zeros must come from the type itself.
    stack_context const empty;
    MINITEST_CHECK_EQUAL(empty.size, 0u);
    MINITEST_CHECK(empty.sp == nullptr);

    char block[64];
    stack_context described;
    described.size = sizeof block;
    // sp is the end of the block, not its start; the lowest address is sp - size.
    described.sp = block + sizeof block;

    stack_context copied;
    copied = described;
    MINITEST_CHECK_EQUAL(copied.size, sizeof block);
    MINITEST_CHECK(copied.sp == block + sizeof block);

    stack_context moved;
    moved = static_cast<stack_context&&>(copied);
    MINITEST_CHECK_EQUAL(moved.size, sizeof block);
    MINITEST_CHECK(moved.sp == block + sizeof block);
}

MINITEST_MAIN()
