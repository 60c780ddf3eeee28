/*
 * Forwards the allocation count to the test support counter and starts Google Benchmark.
 */
#include "benchmark_runner.hpp"

#include "../../tests/support/allocation_counter.hpp"

namespace bench {

std::size_t allocations() noexcept {
    return quill_test::allocations();
}

int run_benchmarks() {
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace bench
