// A module without a single test case.
#define QUILL_TEST_MODULE empty
#include <quill/test/unit_test.hpp>
