// A module that includes quill/test/unit_test.hpp alone: typed cases over a
// named list and the deferred form, subcases, an observer registered with
// the framework, the current case and the master suite.
#define QUILL_TEST_MODULE umbrella_module
#include <quill/test/unit_test.hpp>

#include <iostream>
#include <tuple>

namespace ut = quill::unit_test;

namespace {

// Counts the cases that start while it is registered.
struct case_counter : ut::test_observer {
    void test_unit_start(ut::test_unit const&) override { ++started; }
    int started = 0;
};
case_counter counter;

struct registered_observer {
    registered_observer() { ut::framework::register_observer(counter); }
    ~registered_observer() {
        ut::framework::deregister_observer(counter);
        std::cout << "units started while observed: " << counter.started << std::endl;
    }
};

using widths = std::tuple<short, long>;

} // namespace

QUILL_GLOBAL_FIXTURE(registered_observer);

QUILL_TYPED_TEST_CASE(typed, T, widths) {
    QUILL_TEST(sizeof(T) >= sizeof(short));
}

QUILL_TYPED_TEST_CASE_TEMPLATE(deferred, T) {
    QUILL_TEST(T(1) + T(1) == T(2));
}
QUILL_TYPED_TEST_CASE_INSTANTIATE(deferred, (int, double))

QUILL_AUTO_TEST_CASE(framework_calls) {
    ut::master_test_suite_t& master = ut::framework::master_test_suite();
    QUILL_TEST(&master == &ut::framework::master_test_suite());
    QUILL_TEST(ut::framework::test_in_progress());
    QUILL_TEST(ut::framework::current_test_case_id() >= ut::first_case_id);
    QUILL_SUBCASE("one") {
        QUILL_TEST(counter.started > 0);
    }
    QUILL_SUBCASE("two") {
        QUILL_TEST(counter.started > 0);
    }
}
