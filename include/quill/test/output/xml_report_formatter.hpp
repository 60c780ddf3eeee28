// The XML results report: one TestResult element with an element per
// reported unit, its outcome and all its counters as attributes.
#ifndef QUILL_TEST_OUTPUT_XML_REPORT_FORMATTER_HPP
#define QUILL_TEST_OUTPUT_XML_REPORT_FORMATTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/results_reporter.hpp>

namespace quill {
namespace unit_test {
namespace output {

// The XML report format (--report_format=XML).
class QUILL_TEST_DECL xml_report_formatter : public results_reporter::format {
public:
    xml_report_formatter() = default;

    void report_start(std::ostream& os) override;
    void report_finish(std::ostream& os) override;

    void unit_report_start(test_unit const& tu, std::ostream& os) override;
    void unit_report_finish(test_unit const& tu, std::ostream& os) override;

    void confirmation_report(test_unit const& tu, std::ostream& os) override;
};

} // namespace output
} // namespace unit_test
} // namespace quill

#endif
