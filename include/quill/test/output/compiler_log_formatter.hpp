// The human-readable log: lines shaped like compiler diagnostics,
// "file(line): kind: ...", so that editors jump to the failing line.
#ifndef QUILL_TEST_OUTPUT_COMPILER_LOG_FORMATTER_HPP
#define QUILL_TEST_OUTPUT_COMPILER_LOG_FORMATTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include <cstdint>

namespace quill {
namespace unit_test {
namespace output {

// The HRF log format (the default).
class QUILL_TEST_DECL compiler_log_formatter : public unit_test_log_formatter {
public:
    compiler_log_formatter() = default;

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
    void log_entry_value(std::ostream& os, cstring value) override;
    void log_entry_value(std::ostream& os, lazy_ostream const& value) override;
    void log_entry_finish(std::ostream& os) override;

    void entry_context_start(std::ostream& os, log_level level) override;
    void log_entry_context(std::ostream& os, log_level level, cstring context) override;
    void entry_context_finish(std::ostream& os, log_level level) override;

protected:
    // "file(line): ", or nothing for an empty file name.
    virtual void print_prefix(std::ostream& os, cstring file_name, std::size_t line);

    bool m_color_output = false; // colour the console (--color_output)
    // The console attributes before the current entry began colouring.
    std::uint16_t m_color_state = 0;
};

} // namespace output
} // namespace unit_test
} // namespace quill

#endif
