// A formatter registered under a built-in format's name fails the set-up.
#define QUILL_TEST_MODULE refused_formatter_module
#include <quill/test/output/compiler_log_formatter.hpp>
#include <quill/test/output/named_formatter.hpp>
#include <quill/test/unit_test.hpp>

QUILL_TEST_REGISTER_LOG_FORMATTER("XML", quill::unit_test::output::compiler_log_formatter)

QUILL_AUTO_TEST_CASE(never_runs) {
    QUILL_TEST(true);
}
