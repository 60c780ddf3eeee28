#define QUILL_TEST_MODULE quill_assertion_bench
#define QUILL_TEST_NO_MAIN
#include <quill/test/unit_test.hpp>

#include "benchmark_runner.hpp"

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

bool init() {
    return true;
}

} // namespace

QUILL_AUTO_TEST_CASE(quill_benchmarks) {
    bench::run_benchmarks("^quill_");
}

int run_quill(char* program) {
    char* argv[] = {program, nullptr};
    return quill::unit_test::unit_test_main(&init, 1, argv);
}
