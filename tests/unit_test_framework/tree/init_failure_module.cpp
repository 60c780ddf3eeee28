// A module whose initialisation function fails: the run never starts.
#define QUILL_TEST_MODULE init_failure_module
#define QUILL_TEST_NO_MAIN
#include <quill/test/unit_test.hpp>

#include <iostream>

namespace {

bool refuse() {
    std::cout << "initialisation function called\n";
    return false;
}

} // namespace

QUILL_AUTO_TEST_CASE(never_runs) {
    std::cout << "never printed\n";
}

int main(int argc, char* argv[]) {
    return quill::unit_test::unit_test_main(&refuse, argc, argv);
}
