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
    bench::run_check(state, [](int& a, int& b) { ASSERT_EQ(a, b); });
}
BENCHMARK(gtest_assert_eq);

} // namespace

TEST(gtest, benchmarks) {
    bench::run_benchmarks("^gtest_");
}

int run_gtest(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
