#include "benchmark_runner.hpp"

#include "../../tests/support/allocation_counter.hpp"

namespace bench {

std::size_t allocations() noexcept {
    return quill_test::allocations();
}

void run_benchmarks(char const* filter) {
    // A reporter per run: the library's default one does not survive a
    // second run in the same process.
    benchmark::ConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, filter);
}

} // namespace bench
