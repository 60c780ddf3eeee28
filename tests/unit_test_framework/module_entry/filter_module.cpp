// A module for the run filters, the listings and the configuration: its
// bodies pass, so what runs shows in the log at level unit_scope.
#define QUILL_TEST_MODULE filter_module
#include <quill/test/unit_test.hpp>

namespace ut = quill::unit_test;

QUILL_AUTO_TEST_CASE(top) {}

QUILL_AUTO_TEST_SUITE(s1)
QUILL_AUTO_TEST_CASE(t1, *ut::description("the first")) {}
QUILL_AUTO_TEST_CASE(t2) {}
QUILL_AUTO_TEST_CASE(u1, *ut::label("slow")) {}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(s2)
QUILL_AUTO_TEST_CASE(t3, *ut::disabled()) {}
QUILL_AUTO_TEST_CASE(t4, *ut::depends_on("s1/t2")) {}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(s3, *ut::label("slow") * ut::label("nightly"))
QUILL_AUTO_TEST_CASE(a_b) {}
QUILL_AUTO_TEST_CASE(b_a) {}
QUILL_AUTO_TEST_SUITE_END()
