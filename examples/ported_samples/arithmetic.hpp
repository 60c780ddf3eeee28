// Two functions of integers, the subject of the first sample.
#ifndef EXAMPLES_PORTED_SAMPLES_ARITHMETIC_HPP
#define EXAMPLES_PORTED_SAMPLES_ARITHMETIC_HPP

namespace samples {

// n! for n >= 0; 1 for negative n.
inline long long factorial(int n) {
    long long product = 1;
    for (int i = 2; i <= n; ++i)
        product *= i;
    return product;
}

// Whether n is a prime number (negative numbers, 0 and 1 are not).
inline bool is_prime(int n) {
    if (n < 2)
        return false;
    for (int d = 2; d <= n / d; ++d)
        if (n % d == 0)
            return false;
    return true;
}

} // namespace samples

#endif
