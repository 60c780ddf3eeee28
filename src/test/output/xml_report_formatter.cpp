/*
 * Writes the result report as nested XML elements, one for each reported unit, with the figures as
 * attributes. The figures are looked up in the results collector by unit id when the element is
 * opened, so they must be final by then. A unit's element stays open between its start and finish
 * calls, which lets child units be written inside it.
 */
#include <quill/test/output/xml_report_formatter.hpp>

#include <quill/test/results_collector.hpp>
#include <quill/test/tree/test_unit.hpp>

#include "test/output/xml_text.hpp"

#include <cstdint>
#include <ostream>

namespace quill::unit_test::output {

namespace {

cstring unit_element(test_unit const& tu) {
    return tu.type == type_case ? cstring("TestCase") : cstring("TestSuite");
}

// The first match wins, so the order matters: a unit that was both skipped and aborted is reported
// as skipped, and "failed" is what remains when no more specific outcome applies.
cstring result_word(test_results const& r) {
    if (r.passed())
        return "passed";
    if (r.skipped())
        return "skipped";
    if (r.timed_out())
        return "timed-out";
    if (r.aborted())
        return "aborted";
    return "failed";
}

void write_counter(std::ostream& os, char const* name, std::uint32_t value) {
    os << ' ' << name << "=\"" << value << '"';
}

} // namespace

void xml_report_formatter::report_start(std::ostream& os) {
    os << "<TestResult>";
}

void xml_report_formatter::report_finish(std::ostream& os) {
    os << "</TestResult>";
}

void xml_report_formatter::unit_report_start(test_unit const& tu, std::ostream& os) {
    test_results const& r = results_collector_t::instance().results(tu.id);
    os << '<' << unit_element(tu) << " name=\"";
    xml::write_attribute(os, tu.name);
    os << "\" result=\"" << result_word(r) << '"';
    write_counter(os, "assertions_passed", r.assertions_passed);
    write_counter(os, "assertions_failed", r.assertions_failed);
    write_counter(os, "warnings_failed", r.warnings_failed);
    write_counter(os, "expected_failures", r.expected_failures);
    // Counts of test cases and timed-out suites describe what lies below a unit, so only suites
    // carry them.
    if (tu.type == type_suite) {
        write_counter(os, "test_cases_passed", r.test_cases_passed);
        write_counter(os, "test_cases_passed_with_warnings", r.test_cases_passed_with_warnings);
        write_counter(os, "test_cases_failed", r.test_cases_failed);
        write_counter(os, "test_cases_skipped", r.test_cases_skipped);
        write_counter(os, "test_cases_aborted", r.test_cases_aborted);
        write_counter(os, "test_cases_timed_out", r.test_cases_timed_out);
        write_counter(os, "test_suites_timed_out", r.test_suites_timed_out);
    }
    os << '>';
}

void xml_report_formatter::unit_report_finish(test_unit const& tu, std::ostream& os) {
    os << "</" << unit_element(tu) << '>';
}

// Start and finish follow each other directly, giving an element with attributes and no children.
void xml_report_formatter::confirmation_report(test_unit const& tu, std::ostream& os) {
    unit_report_start(tu, os);
    unit_report_finish(tu, os);
}

} // namespace quill::unit_test::output
