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

} // namespace

TEST_CASE("Catch2 benchmarks") {
    bench::run_benchmarks("^catch2_");
}

int run_catch2() {
    Catch::Session session;
    return session.run();
}
