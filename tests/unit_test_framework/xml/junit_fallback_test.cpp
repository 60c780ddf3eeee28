// The JUnit document of a run in which no unit started, and what the JUnit
// logger records at each log level.
#define QUILL_TEST_MODULE junit_fallback
#include <quill/test/execution_monitor.hpp>
#include <quill/test/output/junit_log_formatter.hpp>
#include <quill/test/tools/output_test_stream.hpp>
#include <quill/test/unit_test.hpp>

#include <string>

using quill::test_tools::output_test_stream;
namespace ut = quill::unit_test;

QUILL_AUTO_TEST_CASE(no_unit_started) {
    // A formatter of its own, driven by hand, keeps this document apart from the log of the
    // running module. Nothing is reported between start and finish, which is the condition under
    // test.
    ut::output::junit_log_formatter junit;
    output_test_stream out;
    junit.log_start(out, 0);
    junit.log_finish(out);
    // The comparison covers the whole text: a line break after the XML declaration and none
    // anywhere else. The made-up test case counts as one error and no failure, at both suite
    // levels.
    QUILL_TEST(out.is_equal("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<testsuites tests=\"1\" skipped=\"0\" errors=\"1\" "
                            "failures=\"0\">"
                            "<testsuite tests=\"1\" skipped=\"0\" errors=\"1\" "
                            "failures=\"0\" name=\"quill-test-framework\">"
                            "<testcase assertions=\"1\" name=\"test-setup\">"
                            "<error message=\"Incorrect setup: no test case executed\" "
                            "type=\"setup error\"></error>"
                            "<system-out>Incorrect setup: no test case executed</system-out>"
                            "</testcase></testsuite></testsuites>"));
}

QUILL_AUTO_TEST_CASE(threshold_stays_at_success) {
    ut::output::junit_log_formatter junit;
    // The same formatter goes through all the levels in turn, so a threshold changed by one call
    // would also show after the next.
    for (ut::log_level l : {ut::level_success, ut::level_message, ut::level_error,
                            ut::level_fatal_error, ut::level_nothing}) {
        junit.set_log_level(l);
        QUILL_TEST(junit.get_log_level() == ut::level_success);
    }
}
