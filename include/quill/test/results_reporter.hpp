// The results reporter: after the run it walks the test tree and has a report
// format write the results gathered by the results collector.
#ifndef QUILL_TEST_RESULTS_REPORTER_HPP
#define QUILL_TEST_RESULTS_REPORTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/detail/log_enums.hpp>

#include <ostream>

namespace quill {
namespace unit_test {

class test_unit;

namespace results_reporter {

// One report format.
class QUILL_TEST_DECL format {
public:
    format() = default;
    format(format const&) = default;
    format& operator=(format const&) = default;
    virtual ~format();

    // The report begins and ends.
    virtual void report_start(std::ostream& os) = 0;
    virtual void report_finish(std::ostream& os) = 0;

    // The part of one unit begins and ends (short and detailed reports; the
    // children's parts come in between in a detailed one).
    virtual void unit_report_start(test_unit const& tu, std::ostream& os) = 0;
    virtual void unit_report_finish(test_unit const& tu, std::ostream& os) = 0;

    // The whole report at level confirm: one line of verdict.
    virtual void confirmation_report(test_unit const& tu, std::ostream& os) = 0;
};

// How much the report says (no, confirm, short, detailed); report_invalid
// is ignored.
QUILL_TEST_DECL void set_level(report_level l);
// Where the report goes (standard error by default).
QUILL_TEST_DECL void set_stream(std::ostream& os);
QUILL_TEST_DECL std::ostream& get_stream(); // where the report goes
// format_xml selects the XML report, anything else the plain one.
QUILL_TEST_DECL void set_format(output_format rf);
// Takes ownership; a null pointer keeps the current format.
QUILL_TEST_DECL void set_format(format* f);

// Reports on `id` (the master test suite by default) at level `l` (the
// configured level by default).
QUILL_TEST_DECL void make_report(report_level l = report_invalid, unsigned long id = 0xFFFFFFFFul);

} // namespace results_reporter
} // namespace unit_test
} // namespace quill

#endif
