// The cost of value-parameterised test cases next to plain ones: 10,000
// instances of one declaration against 10,000 declared cases, through
// registration, setup finalisation (where the instances are made) and the
// run, with bodies that do nothing.
#include "framework_bench.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/data.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/parameterized.hpp>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace ut = quill::unit_test;
namespace fw = quill::unit_test::framework;

namespace {

void trivial_body() {}

struct param_case {
    void test_method(int) {}
};

using tree_bench::names;

// n declarations of a plain case, as QUILL_AUTO_TEST_CASE registers them.
void register_plain(int n) {
    std::vector<std::string> const& all = names(static_cast<std::size_t>(n));
    ut::decorator::collector_t& decorators = ut::decorator::collector_t::instance();
    for (int i = 0; i < n; ++i)
        ut::ut_detail::auto_test_unit_registrar(
            ut::make_test_case(&trivial_body, all[static_cast<std::size_t>(i)], __FILE__, __LINE__),
            decorators);
}

// One declaration over n rows, as QUILL_PARAM_TEST_CASE registers it.
void register_param(int n) {
    ut::ut_detail::generated_suite_registrar(
        "param", __FILE__, __LINE__,
        ut::ut_detail::make_param_generator<param_case>([n] { return ut::data::range(n); }, "param",
                                                        "(int)", __FILE__, __LINE__),
        ut::decorator::collector_t::instance());
}

using tree_bench::phase;

void cases(benchmark::State& state, phase p, void (*register_cases)(int)) {
    tree_bench::time_phase(
        state, p, [register_cases](std::size_t n) { register_cases(static_cast<int>(n)); });
}

} // namespace

BENCHMARK_CAPTURE(cases, all_plain, phase::all, &register_plain)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cases, all_param, phase::all, &register_param)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cases, registration_plain, phase::registration, &register_plain)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cases, registration_param, phase::registration, &register_param)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cases, finalisation_plain, phase::finalisation, &register_plain)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cases, finalisation_param, phase::finalisation, &register_param)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cases, run_plain, phase::run, &register_plain)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cases, run_param, phase::run, &register_param)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
