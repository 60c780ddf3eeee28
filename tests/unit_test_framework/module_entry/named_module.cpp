// A module named by a string literal that writes its own main.
#define QUILL_TEST_MODULE "Named module"
#define QUILL_TEST_NO_MAIN
#include <quill/test/unit_test.hpp>

#include <stdexcept>

QUILL_AUTO_TEST_CASE(passes) {}

QUILL_AUTO_TEST_SUITE(failing)
QUILL_AUTO_TEST_CASE(throws) {
    throw std::runtime_error("deliberate");
}
QUILL_AUTO_TEST_SUITE_END()

static bool init_module() {
    return true;
}

int main(int argc, char* argv[]) {
    return quill::unit_test::unit_test_main(&init_module, argc, argv);
}
