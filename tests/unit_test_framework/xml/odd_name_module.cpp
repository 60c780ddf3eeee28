// A module whose name holds characters Windows refuses in a file name.
#define QUILL_TEST_MODULE "a<b>c:d|e?f*g"
#include <quill/test/unit_test.hpp>

QUILL_AUTO_TEST_CASE(passes) {
    QUILL_CHECK(true);
}
