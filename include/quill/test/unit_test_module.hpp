// The module side. In exactly one translation unit of a test module, define
// QUILL_TEST_MODULE (the master suite's name, a string literal or a bare
// token) before including quill/test/unit_test.hpp: that unit names the
// master suite and gets a main calling unit_test_main. With QUILL_TEST_NO_MAIN
// also defined, the module writes its own main and calls
// quill::unit_test::unit_test_main(init_function, argc, argv) itself.
#ifndef QUILL_TEST_UNIT_TEST_MODULE_HPP
#define QUILL_TEST_UNIT_TEST_MODULE_HPP

#include <quill/test/unit_test_main.hpp>

#if defined(QUILL_TEST_MODULE)

#include <quill/version.hpp>

// The name reaches the setter with its quotes, whichever way it was given.
static ::quill::unit_test::framework::impl::master_test_suite_name_setter
    quill_test_master_suite_name_setter(QUILL_DETAIL_STRINGIZE(QUILL_TEST_MODULE));

#if !defined(QUILL_TEST_NO_MAIN)

static bool quill_test_init_module() {
    return true;
}

int main(int argc, char* argv[]) {
    return ::quill::unit_test::unit_test_main(&quill_test_init_module, argc, argv);
}

#endif
#endif

#endif
