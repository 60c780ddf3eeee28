// Runs the check benchmarks of every framework in one run of Google Benchmark,
// so that its repetitions can interleave them: each framework's run calls the
// next one from inside a test case of its own, and the innermost runs the
// benchmarks while every framework has a test case in progress. Counts the
// heap allocations of the process, so that each benchmark shows how many one
// check makes.
#ifndef QUILL_BENCH_ASSERTIONS_BENCHMARK_RUNNER_HPP
#define QUILL_BENCH_ASSERTIONS_BENCHMARK_RUNNER_HPP

#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench {

std::size_t allocations() noexcept;

// What a framework's test case runs: the next framework, or the benchmarks.
// Returns the exit status of what it ran.
using inner_run = int (*)();

// Runs the benchmarks named on the command line (all by default).
int run_benchmarks();

// Runs the loop of one benchmark and reports allocations per iteration.
template <class Check>
void run_check(benchmark::State& state, Check check) {
    int a = 1, b = 1;
    std::size_t const before = allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        check(a, b);
    }
    state.counters["allocs/check"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

} // namespace bench

// Each framework's run of its one test case, which calls `inner` and checks
// that it returns 0: the result is the framework's exit status.
int run_quill(char* program, bench::inner_run inner);
int run_doctest(bench::inner_run inner);
int run_catch2(bench::inner_run inner);
int run_gtest(char* program, bench::inner_run inner);

#endif
