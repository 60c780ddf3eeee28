/*
 * Times passing doctest checks, with run_doctest storing its callback where the argument-less test
 * case can reach it. The macro below compiles doctest's implementation here without a main.
 */
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "benchmark_runner.hpp"

namespace {

void doctest_check(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { CHECK(a == b); });
}
BENCHMARK(doctest_check);

void doctest_check_eq(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { CHECK_EQ(a, b); });
}
BENCHMARK(doctest_check_eq);

void doctest_require(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { REQUIRE(a == b); });
}
BENCHMARK(doctest_require);

bench::inner_run inner_of_doctest;

} // namespace

TEST_CASE("doctest benchmarks") {
    CHECK(inner_of_doctest() == 0);
}

int run_doctest(bench::inner_run inner) {
    inner_of_doctest = inner;
    // The context gets no command line, so the benchmark flags stay out of doctest's parsing.
    doctest::Context context;
    return context.run();
}
