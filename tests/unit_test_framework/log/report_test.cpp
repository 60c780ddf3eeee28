// The results reporter's own rules: levels, streams and formats.
#include <quill/test/output/plain_report_formatter.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/tree/test_unit.hpp>

#include "minitest.hpp"

#include <iostream>
#include <sstream>
#include <string>

using namespace quill::unit_test;

namespace {

void nothing() {}

// Enabled but never run, so its record is the all-zero one, which passes.
test_case& unit() {
    static test_case* tc = [] {
        auto* c = new test_case("tc", &nothing);
        c->current_state = state_enabled;
        return c;
    }();
    return *tc;
}

std::string report(report_level level) {
    std::ostringstream os;
    results_reporter::set_stream(os);
    results_reporter::make_report(level, unit().id);
    results_reporter::set_stream(std::cerr);
    return os.str();
}

// Writes one line per call, to show which format is installed.
struct marker_format final : results_reporter::format {
    void report_start(std::ostream& os) override { os << "start\n"; }
    void report_finish(std::ostream&) override {}
    void unit_report_start(test_unit const&, std::ostream&) override {}
    void unit_report_finish(test_unit const&, std::ostream&) override {}
    void confirmation_report(test_unit const&, std::ostream& os) override { os << "confirm\n"; }
};

} // namespace

MINITEST_CASE(report_levels) {
    MINITEST_CHECK(&results_reporter::get_stream() == &std::cerr);
    MINITEST_CHECK_EQUAL(report(report_confirm), "\n*** No errors detected\n");
    MINITEST_CHECK_EQUAL(report(report_short), "\nTest case \"tc\" has passed\n\n");
    MINITEST_CHECK_EQUAL(report(report_detailed), "\nTest case \"tc\" has passed\n\n");
    MINITEST_CHECK_EQUAL(report(report_no), "");
}

MINITEST_CASE(configured_level_and_the_invalid_level) {
    results_reporter::set_level(report_short);
    results_reporter::set_level(report_invalid);
    MINITEST_CHECK_EQUAL(report(report_invalid), "\nTest case \"tc\" has passed\n\n");
    // A level given to one report lasts for that report only.
    MINITEST_CHECK_EQUAL(report(report_confirm), "\n*** No errors detected\n");
    MINITEST_CHECK_EQUAL(report(report_invalid), "\nTest case \"tc\" has passed\n\n");
    results_reporter::set_level(report_no);
    MINITEST_CHECK_EQUAL(report(report_invalid), "");
    results_reporter::set_level(report_confirm);
}

MINITEST_CASE(report_formats) {
    results_reporter::set_format(new marker_format);
    results_reporter::set_format(nullptr);
    MINITEST_CHECK_EQUAL(report(report_confirm), "start\nconfirm\n");
    results_reporter::set_format(format_hrf);
    MINITEST_CHECK_EQUAL(report(report_confirm), "\n*** No errors detected\n");
}

// Each report starts from the formatting state the stream had when it was set.
MINITEST_CASE(stream_state_is_reset_for_each_report) {
    std::ostringstream os;
    results_reporter::set_stream(os);
    os << std::hex;
    os.width(9);
    results_reporter::make_report(report_short, unit().id);
    results_reporter::set_stream(std::cerr);
    MINITEST_CHECK_EQUAL(os.str(), "\nTest case \"tc\" has passed\n\n");
}

MINITEST_MAIN()
