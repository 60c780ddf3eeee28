// The human-readable results report.
#ifndef QUILL_TEST_OUTPUT_PLAIN_REPORT_FORMATTER_HPP
#define QUILL_TEST_OUTPUT_PLAIN_REPORT_FORMATTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/results_reporter.hpp>

namespace quill {
namespace unit_test {
namespace output {

// The HRF report format (the default).
class QUILL_TEST_DECL plain_report_formatter : public results_reporter::format {
public:
    plain_report_formatter() = default;

    void report_start(std::ostream& os) override;
    void report_finish(std::ostream& os) override;

    // In a detailed report these pairs nest: suite A holding case B gives start A, start B, finish
    // B, finish A.
    void unit_report_start(test_unit const& tu, std::ostream& os) override;
    void unit_report_finish(test_unit const& tu, std::ostream& os) override;

    void confirmation_report(test_unit const& tu, std::ostream& os) override;

private:
    // Kept in the object because a unit's start and finish are separate calls; a new formatter
    // begins at 0.
    int m_indent = 0;
    // False in a new formatter; no call's parameters carry this choice.
    bool m_color_output = false;
};

} // namespace output
} // namespace unit_test
} // namespace quill

#endif
