// Cases to share out: independent ones, a chain of dependencies across
// suites, a suite that depends on a case, and a disabled case.
#define QUILL_TEST_MODULE "shards"
#include <quill/test/unit_test.hpp>

namespace ut = quill::unit_test;

QUILL_AUTO_TEST_SUITE(alone)
QUILL_AUTO_TEST_CASE(a1) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(a2) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(a3) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(a4) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(a5) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(off, *ut::disabled()) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(chain)
QUILL_AUTO_TEST_CASE(c1) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(c2, *ut::depends_on("chain/c1")) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(elsewhere)
QUILL_AUTO_TEST_CASE(c3, *ut::depends_on("chain/c2")) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(e1) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(needs_a_case, *ut::depends_on("alone/a1"))
QUILL_AUTO_TEST_CASE(n1) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_CASE(n2) {
    QUILL_CHECK(true);
}
QUILL_AUTO_TEST_SUITE_END()
