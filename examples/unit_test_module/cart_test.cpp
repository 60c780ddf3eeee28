// A small test module: suites, a fixture, a label, a dependency, and a suite
// of known bugs that is disabled unless asked for (--run_test=known_bugs).
#define QUILL_TEST_MODULE cart_tests
#include <quill/test/unit_test.hpp>

#include "cart.hpp"

#include <stdexcept>

namespace ut = quill::unit_test;

QUILL_AUTO_TEST_SUITE(pricing)

QUILL_AUTO_TEST_CASE(empty_cart_costs_nothing) {
    shop::cart c;
    QUILL_CHECK_EQUAL(c.total(), 0);
    QUILL_CHECK(c.size() == 0u);
}

QUILL_AUTO_TEST_CASE(lines_add_up, *ut::description("quantity times unit price, summed")) {
    shop::cart c;
    c.add("tea", 2, 350);
    c.add("cake", 1, 420);
    QUILL_CHECK_EQUAL(c.total(), 1120);
}

QUILL_AUTO_TEST_CASE(zero_quantity_is_refused) {
    shop::cart c;
    QUILL_CHECK_THROW(c.add("air", 0, 1), std::invalid_argument);
    QUILL_CHECK_EQUAL(c.size(), 0u);
}

QUILL_AUTO_TEST_SUITE_END()

// Every test case of this suite starts with a filled cart.
struct filled_cart {
    filled_cart() {
        c.add("kettle", 1, 8900);
        c.add("mugs", 4, 450);
    }
    shop::cart c;
};

QUILL_FIXTURE_TEST_SUITE(checkout, filled_cart)

QUILL_AUTO_TEST_CASE(discount_from_one_hundred, *ut::label("money")) {
    QUILL_CHECK_EQUAL(c.total(), 10700);
    QUILL_CHECK_EQUAL(c.total_after_discount(), 9630);
}

QUILL_AUTO_TEST_CASE(receipt_lists_every_line, *ut::depends_on("pricing/lines_add_up")) {
    QUILL_REQUIRE_EQUAL(c.lines().size(), 2u);
    QUILL_CHECK_EQUAL(c.lines()[0].item, "kettle");
    QUILL_CHECK_EQUAL(c.lines()[1].quantity, 4u);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(known_bugs, *ut::disabled() * ut::label("failing"))

// Ten percent of 100.05 is 10.005, which should round to 10.01; the cart
// rounds down. The failing check shows how a failure is reported.
QUILL_AUTO_TEST_CASE(discount_rounds_to_nearest_cent) {
    shop::cart c;
    c.add("lamp", 1, 10005);
    QUILL_CHECK_EQUAL(c.total_after_discount(), 9004);
}

QUILL_AUTO_TEST_SUITE_END()
