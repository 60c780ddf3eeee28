// One case of BENCH_DEATH_CHECKS (50 if unset) death checks of a statement
// that aborts; BENCH_DEATH_CHECKS=0 is the baseline of the same program.
// Built also where the framework has no death checks yet: it says so.
#define QUILL_TEST_MODULE death_check_bench
#include <quill/test/unit_test.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

[[maybe_unused]] int death_checks() {
    char const* text = std::getenv("BENCH_DEATH_CHECKS");
    return text && *text ? std::atoi(text) : 50;
}

} // namespace

QUILL_AUTO_TEST_CASE(aborts) {
#ifdef QUILL_CHECK_DEATH
    for (int i = 0, n = death_checks(); i < n; ++i)
        QUILL_CHECK_DEATH(std::abort(), "");
#else
    std::printf("death checks not available\n");
#endif
}
