// Runs the checks of each framework inside a test case of that framework:
// Quill's QUILL_CHECK(a == b), QUILL_CHECK_EQUAL(a, b), QUILL_TEST(a == b) and
// QUILL_REQUIRE, doctest's CHECK and CHECK_EQ, GoogleTest's EXPECT_TRUE and
// EXPECT_EQ, Catch2's CHECK, and the REQUIRE (ASSERT_EQ) form of each, all
// passing; and a failing QUILL_CHECK, logged to /dev/null. The frameworks run
// nested, so one run of the benchmarks has them all, e.g.
//
//   bench_assertions --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//
// (the failing checks make Quill's exit status non-zero).
#include "benchmark_runner.hpp"

namespace {
char* program;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    program = argv[0];
    return run_quill(program, [] {
        return run_doctest(
            [] { return run_catch2([] { return run_gtest(program, &bench::run_benchmarks); }); });
    });
}
