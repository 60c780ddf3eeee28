/*
 * Gives log formatters their default behaviour: several notifications are accepted and write
 * nothing, so a derived formatter can override just those it needs. The overload with a reason
 * drops it and forwards to the shorter one, and lazy values are rendered to text first. The stored
 * log level decides whether passing assertions are wanted.
 */
#include <quill/test/unit_test_log_formatter.hpp>

#include "test/quiet_pass.hpp"

#include <sstream>

namespace quill::unit_test {

unit_test_log_formatter::~unit_test_log_formatter() = default;

void unit_test_log_formatter::test_unit_skipped(std::ostream&, test_unit const&) {}

void unit_test_log_formatter::test_unit_skipped(std::ostream& os, test_unit const& tu, cstring) {
    test_unit_skipped(os, tu);
}

void unit_test_log_formatter::test_unit_aborted(std::ostream&, test_unit const&) {}

void unit_test_log_formatter::test_unit_timed_out(std::ostream&, test_unit const&) {}

void unit_test_log_formatter::log_captured_output(std::ostream&, test_unit const&, cstring,
                                                  cstring) {}

void unit_test_log_formatter::log_entry_value(std::ostream& os, lazy_ostream const& value) {
    std::ostringstream text;
    text << value;
    std::string const s = text.str();
    log_entry_value(os, cstring(s));
}

void unit_test_log_formatter::set_log_level(log_level new_level) {
    // Stored before the notification, so that code reacting to the change reads the new level.
    m_log_level = new_level;
    impl::pass_audience_changed();
}

log_level unit_test_log_formatter::get_log_level() const {
    return m_log_level;
}

bool unit_test_log_formatter::wants_passing_assertions() const {
    return get_log_level() <= level_success;
}

std::string unit_test_log_formatter::get_default_stream_description() const {
    return "stdout";
}

} // namespace quill::unit_test
