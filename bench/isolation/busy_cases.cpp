// BENCH_CASES test cases (10,000 unless the build says otherwise), each
// spinning for BENCH_CASE_MICROSECONDS of the environment (1,000 if unset) on
// the steady clock: CPU-bound like real tests, so that cases run side by side
// only gain with free cores. BENCH_CASE_MICROSECONDS=0 leaves the framework's
// own cost per case. With BENCH_PID_FILE set, each case appends the id of the
// process it ran in to that file: how compare.sh tells whether the cases ran
// in child processes.
#define QUILL_TEST_MODULE isolation_bench
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#ifndef BENCH_CASES
#define BENCH_CASES 10000
#endif

namespace data = quill::unit_test::data;

namespace {

std::chrono::microseconds case_time() {
    static std::chrono::microseconds const time = [] {
        char const* text = std::getenv("BENCH_CASE_MICROSECONDS");
        return std::chrono::microseconds(text && *text ? std::atol(text) : 1000);
    }();
    return time;
}

void spin(std::chrono::microseconds time) {
    auto const end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
    }
}

void note_process() {
    static char const* const file = std::getenv("BENCH_PID_FILE");
    if (file == nullptr)
        return;
    if (std::FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%ld\n", static_cast<long>(getpid()));
        std::fclose(out);
    }
}

} // namespace

QUILL_PARAM_TEST_CASE(busy, (int n), data::range(BENCH_CASES)) {
    note_process();
    spin(case_time());
    QUILL_CHECK(n >= 0);
}
