// Times Quill's checks, four passing and one failing, each as a lambda driven by run_check.
// run_quill stores the callback before it starts the framework, and the test case then calls it,
// so the loops run while that test case is active. The failing benchmark also redirects the log,
// which the whole process shares, and puts it back afterwards.
#define QUILL_TEST_MODULE quill_assertion_bench
#define QUILL_TEST_NO_MAIN
#include <quill/test/unit_test.hpp>
#include <quill/test/unit_test_log.hpp>

#include "benchmark_runner.hpp"

#include <fstream>
#include <iostream>

namespace {

void quill_check(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { QUILL_CHECK(a == b); });
}
BENCHMARK(quill_check);

void quill_check_equal(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { QUILL_CHECK_EQUAL(a, b); });
}
BENCHMARK(quill_check_equal);

void quill_test(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { QUILL_TEST(a == b); });
}
BENCHMARK(quill_test);

void quill_require(benchmark::State& state) {
    bench::run_check(state, [](int& a, int& b) { QUILL_REQUIRE(a == b); });
}
BENCHMARK(quill_require);

// A failing check writes its whole entry: to a file, as a run's log would.
void quill_check_fails(benchmark::State& state) {
    std::ofstream null("/dev/null");
    quill::unit_test::unit_test_log_t::instance().set_stream(null);
    // Both values are 1 in run_check, so this fails on every iteration.
    bench::run_check(state, [](int& a, int& b) { QUILL_CHECK(a != b); });
    // The log must leave `null` before that local stream is destroyed.
    quill::unit_test::unit_test_log_t::instance().set_stream(std::cout);
}
BENCHMARK(quill_check_fails);

bench::inner_run inner_of_quill;

bool init() {
    return true;
}

} // namespace

QUILL_AUTO_TEST_CASE(quill_benchmarks) {
    QUILL_CHECK_EQUAL(inner_of_quill(), 0);
}

int run_quill(char* program, bench::inner_run inner) {
    inner_of_quill = inner;
    char* argv[] = {program, nullptr};
    return quill::unit_test::unit_test_main(&init, 1, argv);
}
