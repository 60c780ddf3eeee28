// Subcases: which paths each execution of a case takes, with what set-up,
// and what a failure in one of them shows. Each case writes the paths it
// ran to standard output, one execution per line.
#define QUILL_TEST_MODULE subcase_module
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// Built, set up, torn down and destroyed once per execution.
struct shown_fixture {
    shown_fixture() { std::cout << "[build "; }
    void setup() { std::cout << "setup "; }
    void teardown() { std::cout << "teardown "; }
    ~shown_fixture() { std::cout << "destroy]" << std::endl; }
};

void ran(char const* what) {
    std::cout << what << ' ';
}

} // namespace

QUILL_AUTO_TEST_SUITE(paths)

// Three leaves, two levels: each leaf once, the shared parts each time.
QUILL_AUTO_TEST_CASE(nested) {
    ran("top");
    QUILL_SUBCASE("a") {
        ran("a");
        QUILL_SUBCASE("a1") {
            ran("a1");
        }
        QUILL_SUBCASE("a2") {
            ran("a2");
        }
        ran("a-end");
    }
    QUILL_SUBCASE("b") {
        ran("b");
    }
    std::cout << std::endl;
}

QUILL_AUTO_TEST_CASE(none) {
    ran("once");
    std::cout << std::endl;
}

// A subcase met twice in one execution is entered the first time only; the
// names come from strings too.
QUILL_AUTO_TEST_CASE(loop) {
    for (int i = 0; i < 3; ++i) {
        QUILL_SUBCASE(std::string("step ") + std::to_string(i % 2)) {
            ran(i % 2 ? "odd" : "even");
        }
    }
    std::cout << std::endl;
}

QUILL_FIXTURE_TEST_CASE(with_fixture, shown_fixture) {
    QUILL_SUBCASE("x") {
        ran("x");
    }
    QUILL_SUBCASE("y") {
        ran("y");
    }
}

QUILL_PARAM_FIXTURE_TEST_CASE(parameterised, shown_fixture, (int n),
                              quill::unit_test::data::values(1, 2)) {
    QUILL_SUBCASE("p") {
        std::cout << "p" << n << ' ';
    }
    QUILL_SUBCASE("q") {
        std::cout << "q" << n << ' ';
    }
}

QUILL_TYPED_TEST_CASE(typed, T, (int, char)) {
    QUILL_SUBCASE("size") {
        QUILL_TEST(sizeof(T) <= sizeof(int));
        ran("size");
    }
    QUILL_SUBCASE("value") {
        QUILL_TEST(T{} == T(0));
        ran("value");
    }
    std::cout << std::endl;
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(failures)

// The failing path is named; the other paths pass and run.
QUILL_AUTO_TEST_CASE(check_fails) {
    QUILL_SUBCASE("outer") {
        QUILL_SUBCASE("good") {
            QUILL_CHECK(1 + 1 == 2);
        }
        QUILL_SUBCASE("bad") {
            QUILL_CHECK(1 + 1 == 3);
        }
    }
    QUILL_SUBCASE("after") {
        ran("after");
    }
    std::cout << std::endl;
}

// A failed requirement and an exception end their own path only; the
// subcases after them are met in later executions.
QUILL_AUTO_TEST_CASE(require_fails) {
    QUILL_SUBCASE("first") {
        QUILL_REQUIRE(false);
    }
    QUILL_SUBCASE("second") {
        QUILL_SUBCASE("inner") {
            ran("inner");
        }
        throw std::runtime_error("second fails after its subcase");
    }
    QUILL_SUBCASE("third") {
        ran("third");
    }
    std::cout << std::endl;
}

// A failure before any subcase in the body's shared part: one execution.
QUILL_AUTO_TEST_CASE(shared_part_fails) {
    ran("shared");
    std::cout << std::endl;
    QUILL_REQUIRE(false);
    QUILL_SUBCASE("never") {
        ran("never");
    }
}

QUILL_AUTO_TEST_SUITE_END()
