// The messages, checkpoints and context of the checking macros, here so that
// a test source needs neither the log nor the framework headers for them.
#include <quill/detail/string_ostream.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/unit_test_log.hpp>

#include "test/tools/last_check.hpp"

namespace quill::test_tools::tt_detail {

using unit_test::unit_test_log_t;

// The temporary collector returned by the call with level_message ends the entry when it is
// destroyed at the end of the statement, so no log::end is streamed.
void log_message(cstring file, std::size_t line, lazy_ostream const& message) {
    (unit_test_log_t::instance() << unit_test::log::begin(file, line))(unit_test::level_message)
        << message;
}

// A null file means that no check is remembered, so forgetting one resets only that field.
check_site last_check = {nullptr, 0, nullptr};

void take_last_check_as_checkpoint() {
    if (last_check.file)
        unit_test_log_t::instance().set_checkpoint(last_check.file, last_check.line,
                                                   last_check.text);
    last_check.file = nullptr;
}

void forget_last_check() noexcept {
    last_check.file = nullptr;
}

// This checkpoint is newer than the last check, so the check is forgotten; otherwise
// take_last_check_as_checkpoint would later put the older place over it. The lazy message is
// rendered now.
void set_checkpoint(cstring file, std::size_t line, lazy_ostream const& message) {
    last_check.file = nullptr;
    detail::string_ostream text;
    message(text);
    unit_test_log_t::instance().set_checkpoint(file, line, text.text());
}

void set_passpoint(cstring file, std::size_t line) {
    last_check.file = nullptr;
    unit_test_log_t::instance().set_checkpoint(file, line);
}

// The id that add_context returns is dropped, so this context cannot be cleared by its id later.
void add_info(lazy_ostream const& context) {
    static_cast<void>(unit_test::framework::add_context(context, false));
}

} // namespace quill::test_tools::tt_detail
