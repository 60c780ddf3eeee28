/*
 * Times passing Catch2 checks; run_catch2 hands its callback to the test case through a file-level
 * variable, because a TEST_CASE body takes no arguments.
 */
#define CATCH_CONFIG_RUNNER
#include <catch2/catch.hpp>

#include "benchmark_runner.hpp"

namespace {

void catch2_check(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { CHECK(a == b); });
}
BENCHMARK(catch2_check);

void catch2_require(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { REQUIRE(a == b); });
}
BENCHMARK(catch2_require);

bench::inner_run inner_of_catch2;

} // namespace

TEST_CASE("Catch2 benchmarks") {
    CHECK(inner_of_catch2() == 0);
}

int run_catch2(bench::inner_run inner) {
    // Set before the session starts, since the test case calls it.
    inner_of_catch2 = inner;
    Catch::Session session;
    return session.run();
}
