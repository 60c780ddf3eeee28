/*
 * Turns an output format into a newly created log or report formatter, so that callers need not
 * name the concrete classes.
 */
#include "test/log/builtin_formatters.hpp"

#include <quill/test/output/compiler_log_formatter.hpp>
#include <quill/test/output/junit_log_formatter.hpp>
#include <quill/test/output/plain_report_formatter.hpp>
#include <quill/test/output/xml_log_formatter.hpp>
#include <quill/test/output/xml_report_formatter.hpp>

namespace quill::unit_test::builtin {

std::shared_ptr<unit_test_log_formatter> make_log_formatter(output_format format) {
    switch (format) {
    case format_hrf:
        return std::make_shared<output::compiler_log_formatter>();
    case format_xml:
        return std::make_shared<output::xml_log_formatter>();
    case format_junit:
        return std::make_shared<output::junit_log_formatter>();
    // Any other value yields null, so the result needs a check before use.
    default:
        return nullptr;
    }
}

// Allocated with new and returned as a raw pointer, so the caller has to take ownership.
results_reporter::format* make_report_formatter(output_format format) {
    if (format == format_xml)
        return new output::xml_report_formatter;
    return new output::plain_report_formatter;
}

} // namespace quill::unit_test::builtin
