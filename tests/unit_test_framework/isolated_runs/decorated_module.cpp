// A suite whose cases each run in a child process by its decorator, in a
// run that is not isolated: the abort costs its case alone.
#define QUILL_TEST_MODULE isolated_runs_decorated
#include <quill/test/unit_test.hpp>

#include <cstdlib>
#include <iostream>

QUILL_AUTO_TEST_SUITE(guarded, *quill::unit_test::isolated())

QUILL_AUTO_TEST_CASE(aborts) {
    std::cerr << "about to abort" << std::endl;
    std::abort();
}

QUILL_AUTO_TEST_CASE(passes) {
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_CASE(after) {
    QUILL_CHECK(true);
}
