// Stack allocators and the run_next algorithm: the pool reuses the stacks of
// ended fibers and gives them back when the thread ends, and what a full
// thread cache passes on serves other threads; a spawn from the
// pool allocates nothing; protected stacks have whole pages and keep their
// guards at any count (without guard markers: past a budget they come
// unguarded or are refused), each on pages of its own; run_next
// (and run_next_stealing alone on a thread) runs a newly launched fiber next
// and sends a yielding one to the back.
#define QUILL_TEST_MODULE fiber_stacks
#include <quill/test/unit_test.hpp>

#include <quill/fiber.hpp>

#include "allocation_counter.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace qf = quill::fibers;

namespace {

std::atomic<int> allocated{0};
std::atomic<int> released{0};

// A protected stack that counts what it maps and unmaps.
class counting_stack : public qf::protected_fixedsize_stack {
public:
    explicit counting_stack(std::size_t size) : protected_fixedsize_stack(size) {}
    quill::context::stack_context allocate() const {
        ++allocated;
        return protected_fixedsize_stack::allocate();
    }
    void deallocate(quill::context::stack_context const& stack) const noexcept {
        ++released;
        protected_fixedsize_stack::deallocate(stack);
    }
};

using counting_pool = qf::pooled_fixedsize_stack<counting_stack>;

} // namespace

QUILL_AUTO_TEST_CASE(pool_reuses_stacks_and_gives_them_back_when_the_thread_ends) {
    allocated = 0;
    released = 0;
    int held_while_running = -1;
    std::thread([&] {
        for (int i = 0; i < 20; ++i)
            qf::fiber(std::allocator_arg, counting_pool(32 * 1024), [] {}).join();
        // Two fibers alive at once need two stacks.
        qf::fiber a(std::allocator_arg, counting_pool(32 * 1024), [] {});
        qf::fiber b(std::allocator_arg, counting_pool(32 * 1024), [] {});
        a.join();
        b.join();
        held_while_running = released.load();
    }).join();
    QUILL_CHECK_EQUAL(held_while_running, 0);
    QUILL_CHECK_LE(allocated.load(), 3);
    QUILL_CHECK_EQUAL(released.load(), allocated.load());
}

QUILL_AUTO_TEST_CASE(spawn_from_the_pool_allocates_nothing) {
    qf::fiber([] {}).join(); // fills the pool and starts the thread's fibers
    std::size_t const before = quill_test::allocations();
    for (int i = 0; i < 10; ++i)
        qf::fiber([] {}).join();
    QUILL_CHECK_EQUAL(quill_test::allocations() - before, 0u);
}

QUILL_AUTO_TEST_CASE(protected_stacks_are_whole_pages) {
    std::size_t const page = quill::context::stack_traits::page_size();
    qf::protected_fixedsize_stack const salloc(page + 1);
    QUILL_CHECK_EQUAL(salloc.size(), 2 * page);
    quill::context::stack_context const stack = salloc.allocate();
    QUILL_CHECK_EQUAL(stack.size, 2 * page);
    static_cast<char*>(stack.sp)[-1] = 1; // the top is writable
    static_cast<char*>(stack.sp)[-static_cast<std::ptrdiff_t>(stack.size)] = 1; // so is the bottom
    salloc.deallocate(stack);
}

namespace {

// Whether this run stands for a kernel without guard markers (Linux older
// than 6.13): ctest runs the module a second time so.
bool without_guard_markers() {
    char const* setting = std::getenv("QUILL_FIBER_GUARD_MARKERS");
    return setting && std::string(setting) == "0";
}

} // namespace

// Past the budget of live guarded stacks that a kernel without guard markers
// affords (16,384; 4,096 under ThreadSanitizer), protected stacks keep their
// guards where the system gives them inside reservations (Windows, guard
// markers): whole pages, a full guard apart, also across slabs and for one
// too large to share a slab. Without guard markers one that may go unguarded
// comes without (16 bytes short of whole pages, writable from top to bottom,
// overlapping no other stack) and one that may not is refused with an error
// that says why.
QUILL_AUTO_TEST_CASE(protected_stacks_past_the_budget_keep_their_guards_or_say_why) {
    std::size_t const page = quill::context::stack_traits::page_size();
    std::size_t const guard = qf::protected_fixedsize_stack::guard_size();
    QUILL_CHECK_EQUAL(guard % page, 0u);
    QUILL_CHECK_GE(guard, std::size_t{64} << 10);
    bool const legacy = without_guard_markers();
    qf::protected_fixedsize_stack const small(64 * 1024, qf::guard_page::when_available);
    qf::protected_fixedsize_stack const required(64 * 1024);
    qf::protected_fixedsize_stack const large(16 << 20, qf::guard_page::when_available);
    std::vector<quill::context::stack_context> stacks;
    int unguarded = 0;
    for (int i = 0; i < 17000 && unguarded < 600; ++i) {
        stacks.push_back(small.allocate());
        unguarded += stacks.back().size % page != 0;
    }
    bool refused = false;
    try {
        stacks.push_back(required.allocate());
    } catch (qf::fiber_error const& e) {
        refused = std::string(e.what()).find("guard markers") != std::string::npos;
    }
    stacks.push_back(large.allocate());
    QUILL_CHECK_EQUAL(unguarded, legacy ? 600 : 0);
    QUILL_CHECK_EQUAL(refused, legacy);
    QUILL_CHECK_EQUAL(stacks.back().size, legacy ? large.size() - 16 : large.size());
    std::sort(stacks.begin(), stacks.end(),
              [](auto const& a, auto const& b) { return a.sp < b.sp; });
    int too_close = 0;
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        char* const top = static_cast<char*>(stacks[i].sp);
        char* const bottom = top - stacks[i].size;
        top[-1] = 1;
        bottom[0] = 1;
        bool const guarded = stacks[i].size % page == 0;
        std::size_t const gap = guarded ? guard : 0;
        too_close += i > 0 && bottom < static_cast<char*>(stacks[i - 1].sp) + gap;
    }
    QUILL_CHECK_EQUAL(too_close, 0);
    for (auto const& stack : stacks)
        small.deallocate(stack); // any protected stack goes back the same way
}

namespace {

std::atomic<int> blocks_freed{0};

void free_block(quill::context::stack_context const& stack) noexcept {
    ++blocks_freed;
    std::free(static_cast<char*>(stack.sp) - stack.size);
}

quill::context::stack_context malloc_block(std::size_t size) {
    quill::context::stack_context stack;
    stack.size = size;
    stack.sp = static_cast<char*>(std::malloc(size)) + size;
    return stack;
}

} // namespace

// A thread whose own cache is full (64 MiB) passes stacks on to the process's
// cache, where another thread finds them before it allocates; what the first
// thread kept goes back when it ends.
QUILL_AUTO_TEST_CASE(stacks_a_full_thread_cache_passes_on_serve_other_threads) {
    std::size_t const size = std::size_t{1} << 20;
    blocks_freed = 0;
    std::vector<void*> passed_on;
    std::thread([&] {
        static_cast<void>(qf::this_fiber::get_id()); // the thread starts up: its cache opens
        for (int i = 0; i < 66; ++i) {
            quill::context::stack_context const stack = malloc_block(size);
            QUILL_REQUIRE(qf::detail::cache_stack(stack, &free_block));
            if (i >= 64)
                passed_on.push_back(stack.sp);
        }
    }).join();
    QUILL_CHECK_EQUAL(blocks_freed.load(), 64);
    std::thread([&] {
        std::vector<void*> taken;
        for (int i = 0; i < 2; ++i)
            taken.push_back(qf::detail::take_cached_stack(size, &free_block).sp);
        std::sort(taken.begin(), taken.end());
        std::sort(passed_on.begin(), passed_on.end());
        QUILL_CHECK(taken == passed_on);
        QUILL_CHECK(qf::detail::take_cached_stack(size, &free_block).sp == nullptr);
        for (void* top : taken) {
            quill::context::stack_context stack;
            stack.size = size;
            stack.sp = top;
            free_block(stack);
        }
    }).join();
}

namespace {

// Three fibers launched from the thread's main fiber, one of which yields and
// one of which launches a fourth: the order in which their steps run.
template <class Algorithm>
std::string newest_first_order() {
    std::string order;
    std::thread([&order] {
        qf::use_scheduling_algorithm<Algorithm>();
        qf::fiber a([&order] { order += 'a'; });
        qf::fiber y([&order] {
            order += 'y';
            qf::this_fiber::yield();
            order += 'Y';
        });
        qf::fiber b([&order] {
            order += 'b';
            qf::fiber c([&order] { order += 'c'; });
            order += 'B';
            c.join();
        });
        a.join();
        y.join();
        b.join();
    }).join();
    return order;
}

} // namespace

// Newest first: b, then c (launched by b), then y; y's yield lets a run
// before y goes on.
QUILL_AUTO_TEST_CASE(run_next_runs_the_newest_fiber_first_and_a_yielding_one_last) {
    QUILL_CHECK_EQUAL(newest_first_order<qf::algo::run_next>(), "bBcyaY");
}

// Alone on its thread (nobody to steal from), the same order as run_next.
QUILL_AUTO_TEST_CASE(run_next_stealing_alone_keeps_run_next_order) {
    QUILL_CHECK_EQUAL(newest_first_order<qf::algo::run_next_stealing>(), "bBcyaY");
}

// 10,000 fibers alive at once; a ThreadSanitizer build, where each fiber is
// also one of the sanitizer's 8,128 threads, refuses the fibers past 8,000
// with an error that says why, and the others still run.
QUILL_AUTO_TEST_CASE(ten_thousand_fibers_alive_at_once) {
    constexpr int count = 10000;
#if defined(__SANITIZE_THREAD__)
    constexpr int admitted = 8000 - 1; // the dispatcher is one of them
#else
    constexpr int admitted = count;
#endif
    int ran = 0;
    int refused = 0;
    std::vector<qf::fiber> fibers;
    for (int i = 0; i < count; ++i) {
        try {
            // Unguarded stacks: no budget of guards applies.
            fibers.emplace_back(std::allocator_arg, qf::fixedsize_stack(16 * 1024),
                                [&ran] { ++ran; });
        } catch (qf::fiber_error const& e) {
            refused += std::string(e.what()).find("ThreadSanitizer") != std::string::npos;
        }
    }
    QUILL_CHECK_GE(static_cast<int>(fibers.size()), admitted - 8);
    QUILL_CHECK_LE(static_cast<int>(fibers.size()), admitted);
    QUILL_CHECK_EQUAL(refused + static_cast<int>(fibers.size()), count);
    for (qf::fiber& f : fibers)
        f.join();
    QUILL_CHECK_EQUAL(ran, static_cast<int>(fibers.size()));
}
