/*
 * Times passing GoogleTest checks; run_gtest leaves its callback in a file-level variable for the
 * one test to call.
 */
#include <gtest/gtest.h>

#include "benchmark_runner.hpp"

namespace {

void gtest_expect_true(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { EXPECT_TRUE(a == b); });
}
BENCHMARK(gtest_expect_true);

void gtest_expect_eq(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { EXPECT_EQ(a, b); });
}
BENCHMARK(gtest_expect_eq);

void gtest_assert_eq(benchmark::State& state) {
    // A failing ASSERT_EQ returns from the enclosing function, here the lambda, so it would not
    // end the timing loop.
    bench::run_check(state, [](int& a, int& b) { ASSERT_EQ(a, b); });
}
BENCHMARK(gtest_assert_eq);

bench::inner_run inner_of_gtest;

} // namespace

TEST(gtest, benchmarks) {
    EXPECT_EQ(inner_of_gtest(), 0);
}

int run_gtest(char* program, bench::inner_run inner) {
    inner_of_gtest = inner;
    int argc = 1;
    char* argv[] = {program, nullptr};
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
