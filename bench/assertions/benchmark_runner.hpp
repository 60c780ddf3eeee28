// Runs the check benchmarks from inside a test case and counts the heap
// allocations of the process, so that each benchmark shows how many one check makes.
#ifndef QUILL_BENCH_ASSERTIONS_BENCHMARK_RUNNER_HPP
#define QUILL_BENCH_ASSERTIONS_BENCHMARK_RUNNER_HPP

#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench {

std::size_t allocations() noexcept;

// Runs the benchmarks whose names match `filter`, from inside a test case.
void run_benchmarks(char const* filter);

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

#endif
