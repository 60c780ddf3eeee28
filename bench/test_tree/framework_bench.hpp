// What the tree benchmarks share: the framework set up as a module entry
// sets it up (parameters, the report off), the observers of a run, and
// names for n cases made once.
#ifndef QUILL_BENCH_TEST_TREE_FRAMEWORK_BENCH_HPP
#define QUILL_BENCH_TEST_TREE_FRAMEWORK_BENCH_HPP

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tree_bench {

inline std::vector<std::string> const& names(std::size_t n) {
    static std::vector<std::string> all;
    while (all.size() < n)
        all.push_back("case_" + std::to_string(all.size()));
    return all;
}

// The framework as a module entry sets it up: parameters, the results
// collector and the log as observers; the report is off.
inline void set_up_framework() {
    static bool done = false;
    if (done)
        return;
    done = true;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    int argc = 1;
    quill::unit_test::runtime_config::init(argc, argv);
    quill::unit_test::results_reporter::set_level(quill::unit_test::report_no);
}

inline void register_observers() {
    quill::unit_test::framework::register_observer(
        quill::unit_test::results_collector_t::instance());
    quill::unit_test::framework::register_observer(quill::unit_test::unit_test_log_t::instance());
}

enum class phase { all, registration, finalisation, run };

// Registers n cases with `register_cases`, finalises and runs, timing only
// the phase asked for (all three for phase::all); the framework is cleared
// after each iteration, outside the timing.
template <class Register>
void time_phase(benchmark::State& state, phase p, Register register_cases) {
    set_up_framework();
    auto const n = static_cast<std::size_t>(state.range(0));
    names(n);
    for (auto _ : state) {
        state.PauseTiming();
        register_observers();
        if (p == phase::finalisation || p == phase::run)
            register_cases(n);
        if (p == phase::run)
            quill::unit_test::framework::finalize_setup_phase();
        state.ResumeTiming();
        if (p == phase::all || p == phase::registration)
            register_cases(n);
        if (p == phase::all || p == phase::finalisation)
            quill::unit_test::framework::finalize_setup_phase();
        if (p == phase::all || p == phase::run)
            quill::unit_test::framework::run();
        state.PauseTiming();
        quill::unit_test::framework::shutdown();
        quill::unit_test::framework::clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace tree_bench

#endif
