// The death checks of death_checks_quill.cpp written with GoogleTest, in its
// "threadsafe" style: each check runs the program again, up to that check.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int death_checks() {
    char const* text = std::getenv("BENCH_DEATH_CHECKS");
    return text && *text ? std::atoi(text) : 50;
}

} // namespace

TEST(death_check_bench, aborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int i = 0, n = death_checks(); i < n; ++i)
        EXPECT_DEATH(std::abort(), "");
}
