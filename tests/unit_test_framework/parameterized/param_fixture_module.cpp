// Value-parameterised cases whose fixture's setup() takes the parameters:
// each instance's fixture is set up with its own values before the body,
// also for rows spread from pairs, for a fixture suite, for a protected
// setup and for subcases; a fixture with a plain setup() keeps it.
#define QUILL_TEST_MODULE param_fixture_module
#include <quill/test/tree/parameterized.hpp>
#include <quill/test/unit_test.hpp>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace data = quill::unit_test::data;

namespace {

struct sized_buffer {
    void setup(int size) {
        std::cout << "setup(" << size << ")" << std::endl;
        buffer.assign(static_cast<std::size_t>(size), 'x');
    }
    void teardown() { std::cout << "teardown of " << buffer.size() << std::endl; }
    std::string buffer;
};

// The GoogleTest habit: a protected set-up.
class named_entry {
protected:
    void setup(int key, std::string const& value) { entry = std::to_string(key) + "=" + value; }
    std::string entry;
};

struct plain {
    void setup() { std::cout << "plain setup" << std::endl; }
    int ready = 1;
};

// A setup that throws fails the instance before its body.
struct refuses_negative {
    void setup(int n) {
        if (n < 0)
            throw std::invalid_argument("negative size " + std::to_string(n));
    }
};

} // namespace

QUILL_PARAM_FIXTURE_TEST_CASE(buffer_sizes, sized_buffer, (int size), data::values(0, 3)) {
    QUILL_TEST(buffer.size() == static_cast<std::size_t>(size));
}

QUILL_PARAM_FIXTURE_TEST_CASE(entries, named_entry, (int key, std::string value),
                              (std::vector<std::pair<int, std::string>>{{1, "one"}, {2, "two"}})) {
    QUILL_TEST(entry == std::to_string(key) + "=" + value);
}

QUILL_PARAM_FIXTURE_TEST_CASE(plain_setup, plain, (int n), data::values(7)) {
    QUILL_TEST(ready == 1);
    QUILL_TEST(n == 7);
}

QUILL_FIXTURE_TEST_SUITE(suite_fixture, sized_buffer)
QUILL_PARAM_TEST_CASE(from_suite, (int size), data::values(2)) {
    QUILL_TEST(buffer.size() == 2u);
    QUILL_TEST(size == 2);
}
QUILL_AUTO_TEST_SUITE_END()

// Each path of the subcases gets a fixture set up anew with the values.
QUILL_PARAM_FIXTURE_TEST_CASE(with_subcases, sized_buffer, (int size), data::values(1)) {
    QUILL_SUBCASE("grow") {
        buffer += "y";
        QUILL_TEST(buffer.size() == static_cast<std::size_t>(size) + 1);
    }
    QUILL_SUBCASE("as set up") {
        QUILL_TEST(buffer.size() == static_cast<std::size_t>(size));
    }
}

QUILL_PARAM_FIXTURE_TEST_CASE(refused, refuses_negative, (int n), data::values(1, -1)) {
    QUILL_TEST(n > 0);
}
