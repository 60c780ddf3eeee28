/*
 * Turns the collected results of test units into indented plain text, ending with a short verdict.
 * The report methods look results up by unit id in the results collector and only read them. Calls
 * must nest: report_start sets the margin and colour choice, each unit_report_start indents what
 * follows by two, and the matching unit_report_finish takes that back. confirmation_report ignores
 * the margin but uses the colour choice, so report_start has to come before it.
 */
#include <quill/test/output/plain_report_formatter.hpp>

#include <quill/test/results_collector.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_parameters.hpp>
#include <quill/test/utils/setcolor.hpp>

#include <ostream>

namespace quill::unit_test::output {

namespace {

// An empty string in a field as wide as the indentation.
struct indentation {
    int width;
};

std::ostream& operator<<(std::ostream& os, indentation in) {
    // The width applies only to the next formatted output, here the empty string, so the number or
    // text that follows is not padded.
    os.width(in.width);
    return os << "";
}

// A zero count writes nothing. The plural follows the count, not the total: 1 of 3 gives "1 test
// case out of 3 passed". A zero total selects the other word order, as in "2 failed warnings".
void statistics_line(std::ostream& os, int indent, std::uint32_t count, std::uint32_t total,
                     char const* noun, char const* result) {
    if (count == 0)
        return;
    os << indentation{indent} << count << ' ';
    if (total != 0)
        os << noun << (count != 1 ? "s" : "") << " out of " << total << ' ' << result;
    else
        os << result << ' ' << noun << (count != 1 ? "s" : "");
    os << '\n';
}

void quoted_unit(std::ostream& os, test_unit const& tu) {
    os << tu.type_name << ' ' << '"' << tu.full_name() << '"';
}

} // namespace

void plain_report_formatter::report_start(std::ostream& os) {
    m_indent = 0;
    // Colour is on unless the parameter was set; has() is asked first so that get() runs only when
    // there is a value.
    m_color_output = runtime_config::has(runtime_config::qtrt_color_output)
                         ? runtime_config::get<bool>(runtime_config::qtrt_color_output)
                         : true;
    os << '\n';
}

void plain_report_formatter::report_finish(std::ostream& os) {
    // The lines end in '\n', which does not flush, so buffered text is pushed out here.
    os.flush();
}

void plain_report_formatter::unit_report_start(test_unit const& tu, std::ostream& os) {
    test_results const& r = results_collector_t::instance().results(tu.id);

    // The first match wins, so a unit that is both timed out and aborted reads "has timed out";
    // failure is what remains.
    char const* outcome = r.passed()      ? "has passed"
                          : r.skipped()   ? "was skipped"
                          : r.timed_out() ? "has timed out"
                          : r.aborted()   ? "was aborted"
                                          : "has failed";
    os << indentation{m_indent} << "Test " << tu.type_name << ' ' << '"' << tu.full_name() << '"'
       << ' ' << outcome;

    if (r.skipped()) {
        os << '\n';
        // Indents even without statistics, because unit_report_finish subtracts two for skipped
        // units as well.
        m_indent += 2;
        return;
    }

    std::uint32_t const assertions = r.assertions_passed + r.assertions_failed;
    // Aborted and flaky cases are not added here, though their lines below are set against this
    // total.
    std::uint32_t const cases = r.test_cases_passed + r.test_cases_passed_with_warnings +
                                r.test_cases_failed + r.test_cases_skipped + r.test_cases_timed_out;
    if (assertions != 0 || cases != 0 || r.warnings_failed != 0)
        os << " with:";
    os << '\n';

    m_indent += 2;
    statistics_line(os, m_indent, r.test_cases_passed, cases, "test case", "passed");
    statistics_line(os, m_indent, r.test_cases_passed_with_warnings, cases, "test case",
                    "passed with warnings");
    statistics_line(os, m_indent, r.test_cases_failed, cases, "test case", "failed");
    statistics_line(os, m_indent, r.test_cases_timed_out, cases, "test case", "timed-out");
    // Suites are measured against the number of suites, not the case total.
    statistics_line(os, m_indent, r.test_suites_timed_out, r.test_suites, "test suite",
                    "timed-out");
    statistics_line(os, m_indent, r.test_cases_skipped, cases, "test case", "skipped");
    statistics_line(os, m_indent, r.test_cases_aborted, cases, "test case", "aborted");
    statistics_line(os, m_indent, r.test_cases_flaky, cases, "test case",
                    "passed on a retry (flaky)");
    if (r.failed_attempts != 0)
        os << indentation{m_indent} << r.failed_attempts << " failed attempt"
           << (r.failed_attempts != 1 ? "s" : "") << " before it passed (flaky)\n";
    statistics_line(os, m_indent, r.assertions_passed, assertions, "assertion", "passed");
    statistics_line(os, m_indent, r.assertions_failed, assertions, "assertion", "failed");
    // Warnings and expected failures have no total, so zero is passed to get the short form.
    statistics_line(os, m_indent, r.warnings_failed, 0, "warning", "failed");
    statistics_line(os, m_indent, r.expected_failures, 0, "failure", "expected");
    os << '\n';
}

void plain_report_formatter::unit_report_finish(test_unit const&, std::ostream&) {
    m_indent -= 2;
}

void plain_report_formatter::confirmation_report(test_unit const& tu, std::ostream& os) {
    test_results const& r = results_collector_t::instance().results(tu.id);

    if (r.passed()) {
        utils::scoped_color color(os, m_color_output, utils::attr_bright, utils::color_green);
        os << "*** No errors detected\n";
        return;
    }

    // Lives until the method returns, so it covers every message below; the passing branch has
    // already left.
    utils::scoped_color color(os, m_color_output, utils::attr_bright, utils::color_red);
    if (r.skipped()) {
        os << "*** The test ";
        quoted_unit(os, tu);
        os << " was skipped"
           << "; see standard output for details\n";
        return;
    }
    if (r.timed_out()) {
        os << "*** The test ";
        quoted_unit(os, tu);
        os << " has timed out"
           << "; see standard output for details\n";
        return;
    }
    // Unlike the branches above, this one does not return: an aborted unit with 2 failed
    // assertions also gets the failure count line.
    if (r.aborted()) {
        os << "*** The test ";
        quoted_unit(os, tu);
        os << " was aborted"
           << "; see standard output for details\n";
    }
    if (r.assertions_failed != 0) {
        os << "*** " << r.assertions_failed << " failure"
           << (r.assertions_failed == 1 ? " is" : "s are") << " detected";
        if (r.expected_failures != 0)
            os << " (" << r.expected_failures << " failure"
               << (r.expected_failures == 1 ? " is" : "s are") << " expected)";
        os << " in the test " << tu.type_name << " " << '"' << tu.full_name() << '"' << '\n';
    } else if (!r.aborted()) {
        os << "*** Errors were detected in the test ";
        quoted_unit(os, tu);
        os << "; see standard output for details\n";
    }
}

} // namespace quill::unit_test::output
