// The interface of one log format, and the records the dispatcher hands it:
// the location and level of the entry being written and the last checkpoint.
#ifndef QUILL_TEST_UNIT_TEST_LOG_FORMATTER_HPP
#define QUILL_TEST_UNIT_TEST_LOG_FORMATTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/detail/log_enums.hpp>
#include <quill/test/utils/lazy_ostream.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <ostream>
#include <string>

namespace quill {

class execution_exception;

namespace unit_test {

class test_unit;

// Location and level of the entry being written. File names are stored with
// forward slashes.
struct QUILL_TEST_DECL log_entry_data {
    log_entry_data() { m_file_name.reserve(200); }

    std::string m_file_name;
    std::size_t m_line = 0;
    log_level m_level = level_nothing;

    void clear() {
        m_file_name.clear();
        m_line = 0;
        m_level = level_nothing;
    }
};

// The last checkpoint passed by the running test. The file name is not
// copied: callers pass literal file names.
struct QUILL_TEST_DECL log_checkpoint_data {
    cstring m_file_name;
    std::size_t m_line = 0;
    std::string m_message;

    void clear() {
        m_file_name.clear();
        m_line = 0;
        m_message.clear();
    }
};

class QUILL_TEST_DECL unit_test_log_formatter {
public:
    // The kind of a free-form entry, derived from its level.
    enum log_entry_types {
        entry_info,
        entry_message,
        entry_warning,
        entry_error,
        entry_fatal_error
    };

    unit_test_log_formatter() = default;
    unit_test_log_formatter(unit_test_log_formatter const&) = default;
    unit_test_log_formatter& operator=(unit_test_log_formatter const&) = default;
    virtual ~unit_test_log_formatter();

    virtual void log_start(std::ostream& os, unsigned long test_cases_amount) = 0;
    virtual void log_finish(std::ostream& os) = 0;
    virtual void log_build_info(std::ostream& os, bool log_build_info) = 0;

    virtual void test_unit_start(std::ostream& os, test_unit const& tu) = 0;
    // `elapsed` is in microseconds; 0 when the body did not run.
    virtual void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long elapsed) = 0;
    virtual void test_unit_skipped(std::ostream& os, test_unit const& tu);
    virtual void test_unit_skipped(std::ostream& os, test_unit const& tu, cstring reason);
    virtual void test_unit_aborted(std::ostream& os, test_unit const& tu);
    virtual void test_unit_timed_out(std::ostream& os, test_unit const& tu);

    virtual void log_exception_start(std::ostream& os, log_checkpoint_data const& checkpoint,
                                     execution_exception const& ex) = 0;
    virtual void log_exception_finish(std::ostream& os) = 0;

    virtual void log_entry_start(std::ostream& os, log_entry_data const& entry,
                                 log_entry_types kind) = 0;
    // Formats the value into text and passes that on.
    virtual void log_entry_value(std::ostream& os, lazy_ostream const& value);
    virtual void log_entry_value(std::ostream& os, cstring value) = 0;
    virtual void log_entry_finish(std::ostream& os) = 0;

    virtual void entry_context_start(std::ostream& os, log_level level) = 0;
    virtual void log_entry_context(std::ostream& os, log_level level, cstring context) = 0;
    virtual void entry_context_finish(std::ostream& os, log_level level) = 0;

    virtual void set_log_level(log_level new_level);
    virtual log_level get_log_level() const;
    virtual std::string get_default_stream_description() const;

protected:
    log_level m_log_level = level_error;
};

} // namespace unit_test
} // namespace quill

#endif
