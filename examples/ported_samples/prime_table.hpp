// Two ways of answering "is n prime?" up to a bound, the subject of the
// sixth and seventh samples: one computes each answer, one looks it up in a
// sieve made beforehand.
#ifndef EXAMPLES_PORTED_SAMPLES_PRIME_TABLE_HPP
#define EXAMPLES_PORTED_SAMPLES_PRIME_TABLE_HPP

#include "arithmetic.hpp"

#include <vector>

namespace samples {

// Computes each answer.
class computed_primes {
public:
    explicit computed_primes(int = 0) {}
    bool is_prime(int n) const { return samples::is_prime(n); }
    // The smallest prime above n, or -1 when there is none within the bound.
    int next_prime(int n) const {
        for (int candidate = n + 1; candidate > n; ++candidate)
            if (is_prime(candidate))
                return candidate;
        return -1;
    }
};

// Answers from a sieve of [0, bound].
class sieved_primes {
public:
    explicit sieved_primes(int bound = 1000) : m_prime(static_cast<std::size_t>(bound) + 1, true) {
        for (int i = 0; i < 2 && i <= bound; ++i)
            m_prime[static_cast<std::size_t>(i)] = false;
        for (int i = 2; i <= bound / i; ++i)
            if (m_prime[static_cast<std::size_t>(i)])
                for (int j = i * i; j <= bound; j += i)
                    m_prime[static_cast<std::size_t>(j)] = false;
    }
    bool is_prime(int n) const {
        return n >= 0 && n < bound_plus_one() && m_prime[static_cast<std::size_t>(n)];
    }
    int next_prime(int n) const {
        for (int candidate = n + 1; candidate < bound_plus_one(); ++candidate)
            if (is_prime(candidate))
                return candidate;
        return -1;
    }

private:
    int bound_plus_one() const { return static_cast<int>(m_prime.size()); }
    std::vector<bool> m_prime;
};

} // namespace samples

#endif
