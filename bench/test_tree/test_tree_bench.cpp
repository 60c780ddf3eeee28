// The framework's own cost per test case: registration as the declaration
// macros do it, setup finalisation and the run, for trees of 10,000 and
// 100,000 trivial cases (the per-case time must not grow with the tree), and
// the cost of one reported assertion in a running case.
#include "allocation_counter.hpp"
#include "framework_bench.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace ut = quill::unit_test;
namespace fw = quill::unit_test::framework;

#if !defined(_WIN32)
// Counts heap allocations (the library's too: the executable's operator new
// replaces everyone's on this platform).
#define QUILL_BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace {

void trivial_body() {}

using tree_bench::names;
using tree_bench::register_observers;
using tree_bench::set_up_framework;

void register_cases(std::size_t n, void (*body)() = &trivial_body) {
    std::vector<std::string> const& all = names(n);
    ut::decorator::collector_t& decorators = ut::decorator::collector_t::instance();
    for (std::size_t i = 0; i < n; ++i)
        ut::ut_detail::auto_test_unit_registrar(
            ut::make_test_case(body, all[i], __FILE__, __LINE__), decorators);
}

void registration_finalisation_run(benchmark::State& state) {
    tree_bench::time_phase(state, tree_bench::phase::all, [](std::size_t n) { register_cases(n); });
    state.counters["time_per_case"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}

// One phase at a time, the others outside the timing.
using tree_bench::phase;

template <phase P>
void one_phase(benchmark::State& state) {
    tree_bench::time_phase(state, P, [](std::size_t n) { register_cases(n); });
}

constexpr int assertions_per_case = 1000;

void many_assertions() {
    for (int i = 0; i < assertions_per_case; ++i)
        fw::assertion_result(ut::assertion_passed);
}

// A passing assertion reaches the collector and the log: no allocation.
void reported_assertion(benchmark::State& state) {
    set_up_framework();
    long allocations_in_bodies = 0;
    long assertions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        register_observers();
        register_cases(1, &many_assertions);
        fw::finalize_setup_phase();
        state.ResumeTiming();
        fw::run();
        state.PauseTiming();
        fw::shutdown();
        fw::clear();
        state.ResumeTiming();
        assertions += assertions_per_case;
    }
#if defined(QUILL_BENCH_COUNTS_ALLOCATIONS)
    // Measured apart from the timing: one case with and one without assertions.
    register_observers();
    register_cases(1, &trivial_body);
    fw::finalize_setup_phase();
    long const before_empty = static_cast<long>(quill_test::allocations());
    fw::run();
    long const empty_run = static_cast<long>(quill_test::allocations()) - before_empty;
    fw::shutdown();
    fw::clear();
    register_observers();
    register_cases(1, &many_assertions);
    fw::finalize_setup_phase();
    long const before_full = static_cast<long>(quill_test::allocations());
    fw::run();
    allocations_in_bodies = static_cast<long>(quill_test::allocations()) - before_full - empty_run;
    fw::shutdown();
    fw::clear();
    state.counters["allocs_per_assertion"] =
        static_cast<double>(allocations_in_bodies) / assertions_per_case;
#endif
    state.SetItemsProcessed(assertions);
}

} // namespace

BENCHMARK(registration_finalisation_run)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(one_phase<phase::registration>)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(one_phase<phase::finalisation>)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(one_phase<phase::run>)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(reported_assertion)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
