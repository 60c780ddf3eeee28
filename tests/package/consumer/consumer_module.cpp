// A test module as a Quill user writes one: the framework's checks, a fiber,
// a context switch and (on Windows) a file-system call, with the program
// monitor around the whole run.
#define QUILL_TEST_MODULE consumer
#define QUILL_TEST_NO_MAIN
#include <quill/context.hpp>
#include <quill/fiber.hpp>
#include <quill/function.hpp>
#include <quill/program_monitor/prg_exec_monitor.hpp>
#include <quill/test/unit_test.hpp>
#if defined(QUILL_CONSUMER_HAS_FILESYSTEM)
#include <quill/filesystem.hpp>
#endif

#include <cstdio>
#include <vector>

// Exercises the libraries from a dependent program that supplies its own main. Control passes from
// main through the program monitor to cpp_main, which gives init_module and the arguments to the
// test runner, and the runner executes the registered cases. The function declared here is defined
// in another source file, which must be linked in.
int consumer_version_mismatches();

namespace {

struct counter {
    int value = 1;
    void setup() { value = 2; }
};

} // namespace

QUILL_AUTO_TEST_SUITE(libraries, *quill::unit_test::label("consumer"))

QUILL_AUTO_TEST_CASE(versions_match_the_headers) {
    QUILL_TEST(consumer_version_mismatches() == 0);
}

QUILL_FIXTURE_TEST_CASE(fixture_checks, counter) {
    // The member starts at 1, so 2 shows that setup ran before this body.
    QUILL_CHECK_EQUAL(value, 2);
    quill::function<int(int)> twice = [](int x) { return 2 * x; };
    QUILL_TEST(twice(value) == 4);
}

QUILL_AUTO_TEST_CASE(fiber_runs_and_joins) {
    std::vector<int> order;
    quill::fibers::fiber f([&order] {
        order.push_back(1);
        quill::fibers::this_fiber::yield();
        order.push_back(3);
    });
    // The fiber must not have run in its constructor: this yield lets it push 1, its own yield
    // comes back here for 2, and join lets it push 3.
    quill::fibers::this_fiber::yield();
    order.push_back(2);
    f.join();
    QUILL_TEST((order == std::vector<int>{1, 2, 3}));
}

namespace {
void bounce(quill::context::fcontext_transfer t) {
    *static_cast<int*>(t.data) += 1;
    // Nothing resumes this context afterwards, so the function never returns normally and its
    // frame is abandoned on the buffer.
    quill::context::jump_fcontext(t.from, t.data);
}
} // namespace

QUILL_AUTO_TEST_CASE(context_switches_and_back) {
    alignas(16) static char stack[64 * 1024];
    // The end of the buffer is passed, not its start, because the stack grows downwards.
    quill::context::fcontext_t const ctx =
        quill::context::make_fcontext(stack + sizeof stack, sizeof stack, &bounce);
    int hits = 0;
    quill::context::jump_fcontext(ctx, &hits);
    QUILL_TEST(hits == 1);
}

#if defined(QUILL_CONSUMER_HAS_FILESYSTEM)
QUILL_AUTO_TEST_CASE(filesystem_sees_the_current_directory) {
    QUILL_TEST(quill::filesystem::is_directory(quill::filesystem::current_path()));
}
#endif

QUILL_AUTO_TEST_SUITE_END()

namespace {

bool init_module() {
    std::printf("C++ standard: %ld\n", static_cast<long>(__cplusplus));
    return true;
}

int cpp_main(int argc, char** argv) {
    return quill::unit_test::unit_test_main(&init_module, argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    return quill::prg_exec_monitor_main(&cpp_main, argc, argv);
}
