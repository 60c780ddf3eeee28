// Death checks that pass (the statement aborts, terminates, faults, exits
// with the code asked for, says the text asked for) and that fail (exit code
// 0, the statement returns or throws, another text, another code), in their
// REQUIRE form (the case stops) and WARN form (a warning); and a statement
// whose side effect on memory (a global set) stays in its child, while the
// file it writes is there for all: the file system is shared.
#define QUILL_TEST_MODULE death
#include <quill/test/unit_test.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {

// A write to the first page, which is never mapped; the volatile address
// keeps the compiler from proving it null and dropping the store.
void first_page_write() {
    std::uintptr_t volatile address = 0x10;
    *reinterpret_cast<int volatile*>(address) = 1;
}

void say_and_abort(char const* text) {
    std::cerr << text << std::endl;
    std::abort();
}

int touched = 0;

void touch_and_abort() {
    touched = 1;
    std::ofstream("death.side") << "written by the statement";
    std::abort();
}

bool exists(char const* path) {
    return std::ifstream(path).good();
}

} // namespace

QUILL_AUTO_TEST_SUITE(passing)

QUILL_AUTO_TEST_CASE(abort) {
    QUILL_CHECK_DEATH(std::abort(), "");
}

QUILL_AUTO_TEST_CASE(terminate) {
    QUILL_CHECK_DEATH(std::terminate(), "");
}

QUILL_AUTO_TEST_CASE(fault) {
    QUILL_CHECK_DEATH(first_page_write(), "");
}

QUILL_AUTO_TEST_CASE(exit_code) {
    QUILL_CHECK_EXIT(std::exit(3), 3);
}

QUILL_AUTO_TEST_CASE(text_matched) {
    QUILL_CHECK_DEATH(say_and_abort("goodbye"), "goodbye");
}

QUILL_AUTO_TEST_CASE(side_effects) {
    std::remove("death.side");
    QUILL_CHECK_DEATH(touch_and_abort(), "");
    QUILL_CHECK_EQUAL(touched, 0);
    QUILL_CHECK(exists("death.side"));
}

QUILL_AUTO_TEST_CASE(warn_form) {
    QUILL_WARN_DEATH((void)0, "");
    QUILL_CHECK(true);
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(failing)

QUILL_AUTO_TEST_CASE(exit_zero) {
    QUILL_CHECK_DEATH(std::exit(0), "");
}

QUILL_AUTO_TEST_CASE(returns) {
    QUILL_CHECK_DEATH((void)0, "");
}

QUILL_AUTO_TEST_CASE(throws) {
    QUILL_CHECK_DEATH(throw std::runtime_error("nope"), "");
}

QUILL_AUTO_TEST_CASE(text_not_matched) {
    QUILL_CHECK_DEATH(say_and_abort("other"), "goodbye");
}

QUILL_AUTO_TEST_CASE(other_code) {
    QUILL_CHECK_EXIT(std::exit(5), 4);
}

QUILL_AUTO_TEST_CASE(require_form) {
    QUILL_REQUIRE_DEATH((void)0, "");
    QUILL_TEST_MESSAGE("after the REQUIRE form");
}

QUILL_AUTO_TEST_SUITE_END()
