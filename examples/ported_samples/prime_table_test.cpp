// GoogleTest's sixth and seventh samples, written again. Typed: the same
// cases for each implementation, through a named list (TYPED_TEST_SUITE) and
// the deferred form (TYPED_TEST_SUITE_P / INSTANTIATE_TYPED_TEST_SUITE_P).
// Value-parameterised: the cases for each sieve bound, with a fixture whose
// setup() receives the bound (GetParam() in SetUp).
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

#include "prime_table.hpp"

#include <tuple>

namespace data = quill::unit_test::data;

namespace {

using implementations = std::tuple<samples::computed_primes, samples::sieved_primes>;

// A table of the type's implementation for each case.
template <class Table>
struct prime_table_fixture {
    Table table;
};

// A sieve of the case's bound.
struct sieve_of_bound {
    void setup(int bound) { table = samples::sieved_primes(bound); }
    samples::sieved_primes table{0};
};

} // namespace

QUILL_TYPED_FIXTURE_TEST_CASE(knows_small_primes, prime_table_fixture, Table, implementations) {
    QUILL_TEST(!this->table.is_prime(1));
    QUILL_TEST(this->table.is_prime(2));
    QUILL_TEST(this->table.is_prime(97));
    QUILL_TEST(!this->table.is_prime(100));
}

// Defined once; instantiated for each implementation below.
QUILL_TYPED_FIXTURE_TEST_CASE_TEMPLATE(finds_the_next_prime, prime_table_fixture, Table) {
    QUILL_TEST(this->table.next_prime(0) == 2);
    QUILL_TEST(this->table.next_prime(7) == 11);
    QUILL_TEST(this->table.next_prime(89) == 97);
}
QUILL_TYPED_TEST_CASE_INSTANTIATE(finds_the_next_prime, implementations)

QUILL_PARAM_FIXTURE_TEST_CASE(sieve_bounds, sieve_of_bound, (int bound),
                              data::values(10, 100, 1000)) {
    QUILL_TEST(table.is_prime(7));
    QUILL_TEST(!table.is_prime(bound + 1));
    QUILL_TEST(table.next_prime(bound) == -1);
}
