// The master suite's members read with quill/test/unit_test.hpp alone: the
// error shows the declaration that names the header defining it.
#define QUILL_TEST_MODULE refused
#include <quill/test/unit_test.hpp>

QUILL_AUTO_TEST_CASE(arguments) {
    QUILL_TEST(quill::unit_test::framework::master_test_suite().arg_count >= 0);
}
