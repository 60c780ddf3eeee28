// The XML log: one TestLog element that mirrors the test tree as it runs,
// with the entries, exceptions and their context inside the unit elements.
#ifndef QUILL_TEST_OUTPUT_XML_LOG_FORMATTER_HPP
#define QUILL_TEST_OUTPUT_XML_LOG_FORMATTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

namespace quill {
namespace unit_test {
namespace output {

// The XML log format (--log_format=XML).
class QUILL_TEST_DECL xml_log_formatter : public unit_test_log_formatter {
public:
    xml_log_formatter() = default;

    void log_start(std::ostream& os, unsigned long test_cases_amount) override;
    void log_finish(std::ostream& os) override;
    void log_build_info(std::ostream& os, bool log_build_info) override;

    void test_unit_start(std::ostream& os, test_unit const& tu) override;
    void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long elapsed) override;
    using unit_test_log_formatter::test_unit_skipped;
    void test_unit_skipped(std::ostream& os, test_unit const& tu, cstring reason) override;

    void log_exception_start(std::ostream& os, log_checkpoint_data const& checkpoint,
                             execution_exception const& ex) override;
    void log_exception_finish(std::ostream& os) override;

    void log_entry_start(std::ostream& os, log_entry_data const& entry,
                         log_entry_types kind) override;
    using unit_test_log_formatter::log_entry_value;
    void log_entry_value(std::ostream& os, cstring value) override;
    void log_entry_finish(std::ostream& os) override;

    void entry_context_start(std::ostream& os, log_level level) override;
    void log_entry_context(std::ostream& os, log_level level, cstring context) override;
    void entry_context_finish(std::ostream& os, log_level level) override;

private:
    // The element of the entry being written; empty between entries.
    cstring m_curr_tag;
    // No CDATA section of an entry value is open.
    bool m_value_closed = true;
    // Closing brackets at the end of the open entry section, so that a "]]>"
    // spread over two values is split too.
    unsigned m_value_brackets = 0;
};

} // namespace output
} // namespace unit_test
} // namespace quill

#endif
