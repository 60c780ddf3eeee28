// GoogleTest's first sample, written again: TEST(FactorialTest, Negative)
// becomes a case in a suite, EXPECT_EQ a QUILL_TEST that shows both values
// when it fails. This file also holds the module's main.
#define QUILL_TEST_MODULE ported_samples
#include <quill/test/unit_test.hpp>

#include "arithmetic.hpp"

QUILL_AUTO_TEST_SUITE(factorial)

QUILL_AUTO_TEST_CASE(of_negative_numbers_is_one) {
    QUILL_TEST(samples::factorial(-5) == 1);
    QUILL_TEST(samples::factorial(-1) == 1);
}

QUILL_AUTO_TEST_CASE(of_zero_is_one) {
    QUILL_TEST(samples::factorial(0) == 1);
}

QUILL_AUTO_TEST_CASE(of_positive_numbers) {
    QUILL_TEST(samples::factorial(1) == 1);
    QUILL_TEST(samples::factorial(3) == 6);
    QUILL_TEST(samples::factorial(8) == 40320);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(is_prime)

QUILL_AUTO_TEST_CASE(not_below_two) {
    QUILL_TEST(!samples::is_prime(-7));
    QUILL_TEST(!samples::is_prime(0));
    QUILL_TEST(!samples::is_prime(1));
}

QUILL_AUTO_TEST_CASE(small_numbers) {
    QUILL_TEST(samples::is_prime(2));
    QUILL_TEST(samples::is_prime(3));
    QUILL_TEST(!samples::is_prime(4));
    QUILL_TEST(samples::is_prime(5));
    QUILL_TEST(!samples::is_prime(9));
}

QUILL_AUTO_TEST_CASE(larger_numbers) {
    QUILL_TEST(samples::is_prime(97));
    QUILL_TEST(!samples::is_prime(91));
    QUILL_TEST(samples::is_prime(7919));
}

QUILL_AUTO_TEST_SUITE_END()
