// The formatters registered by name (see quill/test/output/named_formatter.hpp),
// as the parameters and the logger set-up see them: each name stands for an
// output_format value of its own, above the built-in ones.
#ifndef QUILL_SRC_TEST_NAMED_FORMATTERS_HPP
#define QUILL_SRC_TEST_NAMED_FORMATTERS_HPP

#include <quill/test/detail/log_enums.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include <string>
#include <utility>
#include <vector>

namespace quill::unit_test::impl {

// The registered names with the values that stand for them.
std::vector<std::pair<std::string, output_format>> registered_format_names();
// Whether the value stands for a registered formatter.
bool is_registered_format(output_format f);
// A new formatter of the registered value, owned by the caller.
unit_test_log_formatter* make_registered_formatter(output_format f);
// Throws framework::setup_error when a registration was refused.
void check_formatter_registrations();

} // namespace quill::unit_test::impl

#endif
