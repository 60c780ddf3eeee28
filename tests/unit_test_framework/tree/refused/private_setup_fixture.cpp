// Must not compile: the framework cannot call a private setup(), and says so
// instead of skipping it.
#define QUILL_TEST_MODULE private_setup
#include <quill/test/unit_test.hpp>

class private_setup {
    void setup() {}
};

QUILL_FIXTURE_TEST_CASE(refused, private_setup) {}
