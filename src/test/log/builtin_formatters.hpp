// The formatters the dispatcher and the reporter create for their built-in
// formats; null for a format this build does not provide.
#ifndef QUILL_SRC_TEST_LOG_BUILTIN_FORMATTERS_HPP
#define QUILL_SRC_TEST_LOG_BUILTIN_FORMATTERS_HPP

#include <quill/test/detail/log_enums.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include <memory>

namespace quill::unit_test::builtin {

std::shared_ptr<unit_test_log_formatter> make_log_formatter(output_format format);

// Never null: formats without a report of their own get the plain one.
results_reporter::format* make_report_formatter(output_format format);

} // namespace quill::unit_test::builtin

#endif
