// Fixture teardown and destruction, however the body ends; fixture hooks
// that are not public; fixture arguments that are string literals.
#define QUILL_TEST_MODULE fixture_cleanup
#include <quill/test/unit_test.hpp>

#include <iostream>
#include <stdexcept>
#include <string>

namespace ut = quill::unit_test;

namespace {

struct traced {
    traced() { std::cout << "construct\n"; }
    ~traced() { std::cout << "destroy\n"; }
    void setup() { std::cout << "setup\n"; }
    void teardown() { std::cout << "teardown\n"; }
};

// The GoogleTest habit: hooks declared protected and virtual.
class protected_hooks {
public:
    virtual ~protected_hooks() { std::cout << "destroy\n"; }

protected:
    virtual void setup() { std::cout << "protected setup\n"; }
    virtual void teardown() { std::cout << "protected teardown\n"; }
};

struct named {
    explicit named(std::string const& text) { std::cout << "named " << text << '\n'; }
    ~named() { std::cout << "destroy named\n"; }
};

// Kept from the compiler's sight, so that the division happens at run time.
template <class T>
T opaque(T value) {
    T volatile copy = value;
    return copy;
}

[[gnu::no_sanitize_undefined, gnu::noinline]] int divide_by_zero() {
    return opaque(1) / opaque(0);
}

} // namespace

QUILL_FIXTURE_TEST_CASE(require_fails, traced) {
    QUILL_REQUIRE(1 + 1 == 3);
}

QUILL_FIXTURE_TEST_CASE(throws, traced) {
    throw std::runtime_error("thrown by the body");
}

QUILL_FIXTURE_TEST_CASE(divides_by_zero, traced) {
    std::cout << divide_by_zero() << '\n';
}

QUILL_FIXTURE_TEST_CASE(hooks_not_public, protected_hooks) {
    QUILL_CHECK(true);
}

QUILL_FIXTURE_TEST_SUITE(suite_form, traced)
QUILL_AUTO_TEST_CASE(require_in_suite) {
    QUILL_REQUIRE(false);
}
QUILL_AUTO_TEST_CASE(passes_in_suite) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_CASE(literal_argument, *ut::fixture<named>("literal")) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_CASE(decorator_with_protected_hooks, *ut::fixture<protected_hooks>()) {
    QUILL_CHECK(true);
}
