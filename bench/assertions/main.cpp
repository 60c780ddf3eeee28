// Runs the checks of each framework inside a test case of that framework:
// Quill's QUILL_CHECK(a == b) and QUILL_CHECK_EQUAL(a, b), doctest's CHECK and
// CHECK_EQ, GoogleTest's EXPECT_TRUE and EXPECT_EQ, Catch2's CHECK, and the
// REQUIRE (ASSERT_EQ) form of each, all passing.
#include <benchmark/benchmark.h>

int run_quill(char* program);
int run_doctest();
int run_gtest(int argc, char** argv);
int run_catch2();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int result = run_quill(argv[0]);
    result |= run_doctest();
    result |= run_catch2();
    char* gtest_argv[] = {argv[0], nullptr};
    result |= run_gtest(1, gtest_argv);
    return result;
}
