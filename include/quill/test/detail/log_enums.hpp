// The log level, the output format and the report level, with the names by
// which users select them. Names match exactly and case-sensitively.
#ifndef QUILL_TEST_DETAIL_LOG_ENUMS_HPP
#define QUILL_TEST_DETAIL_LOG_ENUMS_HPP

#include <quill/utils/basic_cstring.hpp>

#include <cstddef>

namespace quill {
namespace unit_test {

// Both the level of a log entry and the threshold of a logger: an entry is
// written when its level is at or above the threshold.
enum log_level : int {
    level_invalid = -1,
    level_success = 0,
    level_test_suite = 1,
    level_message = 2,
    level_warning = 3,
    level_error = 4,
    level_cpp_exception = 5,
    level_system_error = 6,
    level_fatal_error = 7,
    level_nothing = 8
};

enum output_format : int {
    format_hrf = 1,
    format_xml = 2,
    format_junit = 3,
    format_custom = 4,
    format_dot = 5
};

enum report_level : int {
    report_invalid = 0,
    report_confirm = 1,
    report_short = 2,
    report_detailed = 3,
    report_no = 4
};

template <class Value>
struct named_value {
    cstring name;
    Value value;
};

// Every log level name, in the order in which they are offered to users.
inline constexpr named_value<log_level> log_level_names[] = {{"all", level_success},
                                                             {"success", level_success},
                                                             {"test_suite", level_test_suite},
                                                             {"unit_scope", level_test_suite},
                                                             {"message", level_message},
                                                             {"warning", level_warning},
                                                             {"error", level_error},
                                                             {"cpp_exception", level_cpp_exception},
                                                             {"system_error", level_system_error},
                                                             {"fatal_error", level_fatal_error},
                                                             {"nothing", level_nothing}};

// The formats a logger can be given by name.
inline constexpr named_value<output_format> logger_format_names[] = {
    {"HRF", format_hrf}, {"CLF", format_hrf}, {"XML", format_xml}, {"JUNIT", format_junit}};

// The formats of the results report (and of both log and report together).
inline constexpr named_value<output_format> report_format_names[] = {
    {"HRF", format_hrf}, {"CLF", format_hrf}, {"XML", format_xml}};

// The formats in which the test tree can be listed.
inline constexpr named_value<output_format> content_format_names[] = {{"HRF", format_hrf},
                                                                      {"DOT", format_dot}};

inline constexpr named_value<report_level> report_level_names[] = {{"confirm", report_confirm},
                                                                   {"short", report_short},
                                                                   {"detailed", report_detailed},
                                                                   {"no", report_no}};

// Looks `name` up in one of the tables above; false when it is not there.
template <class Value, std::size_t N>
constexpr bool value_from_name(named_value<Value> const (&table)[N], cstring name,
                               Value& value) noexcept {
    for (auto const& entry : table) {
        if (entry.name == name) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

} // namespace unit_test
} // namespace quill

#endif
