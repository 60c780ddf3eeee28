// A module of parameterised test cases over each kind of data source and of typed cases, with
// decorators and fixtures, for the log, the listings, the filters and the JUnit names. Its suite
// of known bugs fails in single instances and is disabled by default.
#define QUILL_TEST_MODULE param_module
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace ut = quill::unit_test;
namespace data = quill::unit_test::data;

namespace {

// Defined after the declaration that uses it: sources are read at setup
// finalisation.
extern std::vector<std::string> const words;

struct counter {
    counter() { ++made; }
    static inline int made = 0;
};

template <class T>
struct holder {
    T held{};
};

// Each instance's fixture is destroyed however its body ends.
struct announced {
    ~announced() { std::cout << "fixture of an instance destroyed" << std::endl; }
};
template <class T>
struct announced_for : announced {};

} // namespace

QUILL_PARAM_TEST_CASE(squares, (int x, int square),
                      data::zip(data::range(1, 4), data::values(1, 4, 9))) {
    QUILL_TEST(x * x == square);
}

QUILL_PARAM_TEST_CASE(word_lengths, (std::string const& word), words, *ut::label("text")) {
    QUILL_TEST(!word.empty());
}

QUILL_PARAM_TEST_CASE(pairs, (int a, char b),
                      data::cartesian(data::make({1, 2}), data::values('x', 'y'))) {
    QUILL_TEST(a > 0);
    QUILL_TEST(b >= 'x');
}

// Rows of pairs spread over two parameters.
QUILL_PARAM_TEST_CASE(spread_pairs, (int key, std::string value),
                      (std::vector<std::pair<int, std::string>>{{1, "one"}, {2, "two"}})) {
    QUILL_TEST(value.size() == 3u);
    QUILL_TEST(key < 3);
}

QUILL_PARAM_TEST_CASE(slow_inputs, (int n), data::range(3), *ut::disabled()) {
    QUILL_TEST(n < 3);
}

QUILL_FIXTURE_TEST_SUITE(in_fixture_suite, counter)
QUILL_PARAM_TEST_CASE(made, (double d), data::range(0.0, 1.0, 0.5)) {
    QUILL_TEST(made > 0);
    QUILL_TEST(d < 1.0);
}
QUILL_TYPED_TEST_CASE(made_typed, T, (int, char)) {
    QUILL_TEST(made > 0);
}
QUILL_AUTO_TEST_SUITE_END()

QUILL_PARAM_FIXTURE_TEST_CASE(with_fixture, counter, (int n), data::values(5)) {
    QUILL_TEST(made > 0);
    QUILL_TEST(n == 5);
}

QUILL_TYPED_TEST_CASE(sizes, T, (int, long, std::string, std::vector<int>, unsigned char const*)) {
    T value{};
    QUILL_TEST(sizeof(value) >= 1u);
}

QUILL_TYPED_FIXTURE_TEST_CASE(held, holder, T, (short, std::pair<int, int>), *ut::label("typed")) {
    QUILL_TEST(this->held == T{});
}

QUILL_AUTO_TEST_SUITE(known_bugs, *ut::disabled())
QUILL_PARAM_TEST_CASE(cubes, (int x, std::vector<int> const& powers),
                      data::zip(data::range(1, 4),
                                std::vector<std::vector<int>>{{1, 1}, {2, 4}, {3, 10}})) {
    QUILL_TEST(x * x == powers[1]);
}
QUILL_TYPED_TEST_CASE(signed_types, T, (int, unsigned)) {
    QUILL_TEST(T(0) > T(-1));
}
QUILL_PARAM_FIXTURE_TEST_CASE(required, announced, (int n), data::values(1, 2)) {
    QUILL_REQUIRE(n == 1);
}
QUILL_TYPED_FIXTURE_TEST_CASE(required_typed, announced_for, T, (int, char)) {
    QUILL_REQUIRE(sizeof(T) == 1u);
}
QUILL_AUTO_TEST_SUITE_END()

namespace {
std::vector<std::string> const words = {"alpha", "be", "c"};
}
