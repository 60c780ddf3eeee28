// A test module with one case per kind of log line: messages, the entry
// kinds, unit start, finish and skip lines, exceptions with and without a
// checkpoint, and context listings.
#define QUILL_TEST_MODULE log_entries
#include <quill/test/unit_test.hpp>
#include <quill/test/unit_test_log.hpp>
#include <stdexcept>

using quill::unit_test::level_error;
using quill::unit_test::unit_test_log_t;
namespace ut = quill::unit_test;

QUILL_AUTO_TEST_SUITE(entries)

QUILL_AUTO_TEST_CASE(entry_kinds) {
    QUILL_TEST_MESSAGE("a message with " << 2 << " values");
    QUILL_CHECK(1 + 1 == 2);
    QUILL_WARN(1 + 1 == 3);
    QUILL_CHECK(1 + 1 == 3);
    QUILL_FAIL("giving up here");
}

QUILL_AUTO_TEST_CASE(backslashes_in_file_names) {
    unit_test_log_t::instance() << ut::log::begin("dir\\sub\\file.cpp", 7) << level_error
                                << quill::cstring("written with forward slashes") << ut::log::end();
}

QUILL_AUTO_TEST_CASE(entry_opened_twice) {
    unit_test_log_t::instance() << ut::log::begin("first.cpp", 1) << level_error
                                << quill::cstring("the next entry closes this one");
    unit_test_log_t::instance() << ut::log::begin("second.cpp", 2) << level_error
                                << quill::cstring("second") << ut::log::end();
}

QUILL_AUTO_TEST_CASE(disabled_case, *quill::unit_test::disabled()) {}

QUILL_AUTO_TEST_CASE(throws_without_checkpoint) {
    throw std::runtime_error("boom");
}

QUILL_AUTO_TEST_CASE(throws_after_checkpoint) {
    QUILL_TEST_CHECKPOINT("about to throw " << 3);
    throw std::runtime_error("boom");
}

QUILL_AUTO_TEST_CASE(throws_after_passpoint) {
    QUILL_TEST_PASSPOINT();
    throw std::logic_error("bang");
}

QUILL_AUTO_TEST_SUITE_END()

QUILL_AUTO_TEST_SUITE(contexts)

QUILL_AUTO_TEST_CASE(scoped_and_next_assertion_only) {
    QUILL_TEST_CONTEXT("outer " << 1) {
        QUILL_TEST_INFO("for the next assertion only");
        QUILL_CHECK(false);
        QUILL_CHECK(true);
        QUILL_TEST_CONTEXT("inner " << 2) {
            QUILL_WARN(false);
            QUILL_TEST_MESSAGE("a message in context");
        }
    }
    QUILL_CHECK(false);
}

QUILL_AUTO_TEST_CASE(empty_text_ends_the_listing) {
    QUILL_TEST_CONTEXT("shown") {
        QUILL_TEST_CONTEXT("") {
            QUILL_TEST_CONTEXT("never shown") {
                QUILL_CHECK(false);
            }
        }
    }
}

// A scoped context is gone once the exception has left its scope; a context
// for the next assertion is still there when the exception is logged.
QUILL_AUTO_TEST_CASE(exception_after_info) {
    QUILL_TEST_INFO("while loading "
                    << "data.txt");
    throw std::runtime_error("cannot open");
}

QUILL_AUTO_TEST_SUITE_END()
