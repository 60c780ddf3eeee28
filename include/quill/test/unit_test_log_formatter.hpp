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

    std::string m_file_name;           // the source file, with forward slashes
    std::size_t m_line = 0;            // the source line
    log_level m_level = level_nothing; // the entry's level

    // Back to no entry.
    void clear() {
        m_file_name.clear();
        m_line = 0;
        m_level = level_nothing;
    }
};

// The last checkpoint passed by the running test. The file name is not
// copied: callers pass literal file names.
struct QUILL_TEST_DECL log_checkpoint_data {
    cstring m_file_name;    // where the checkpoint is
    std::size_t m_line = 0; // its line
    std::string m_message;  // its text, empty for a pass point

    // Back to no checkpoint.
    void clear() {
        m_file_name.clear();
        m_line = 0;
        m_message.clear();
    }
};

// One log format: the log dispatcher calls it for every event, with the
// stream of its sink. Derive from it for a format of your own and install it
// with unit_test_log_t::set_formatter or add_formatter.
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

    // The run starts with this many test cases to run.
    virtual void log_start(std::ostream& os, unsigned long test_cases_amount) = 0;
    // The run has ended (a document format closes its document here).
    virtual void log_finish(std::ostream& os) = 0;
    // Right after log_start: writes the build information if asked to.
    virtual void log_build_info(std::ostream& os, bool log_build_info) = 0;

    // A test unit starts.
    virtual void test_unit_start(std::ostream& os, test_unit const& tu) = 0;
    // A test unit ends; `elapsed` is in microseconds, 0 when the body did not run.
    virtual void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long elapsed) = 0;
    // A test unit is skipped; the second form says why (the default forwards
    // to the first, which writes nothing).
    virtual void test_unit_skipped(std::ostream& os, test_unit const& tu);
    virtual void test_unit_skipped(std::ostream& os, test_unit const& tu, cstring reason);
    // A test unit was aborted by a fatal failure (the default writes nothing).
    virtual void test_unit_aborted(std::ostream& os, test_unit const& tu);
    // A test unit exceeded its time limit (the default writes nothing).
    virtual void test_unit_timed_out(std::ostream& os, test_unit const& tu);
    // What a test case wrote to its standard output and error, captured
    // while it ran in a child process (an isolated run); called before the
    // case's end. The default writes nothing: the texts are the case's own.
    virtual void log_captured_output(std::ostream& os, test_unit const& tu, cstring out,
                                     cstring err);

    // An uncaught failure: begins its entry, with the last checkpoint passed.
    virtual void log_exception_start(std::ostream& os, log_checkpoint_data const& checkpoint,
                                     execution_exception const& ex) = 0;
    // Ends the entry that log_exception_start began.
    virtual void log_exception_finish(std::ostream& os) = 0;

    // A free-form entry (an assertion, a message) begins.
    virtual void log_entry_start(std::ostream& os, log_entry_data const& entry,
                                 log_entry_types kind) = 0;
    // Formats the value into text and passes that on.
    virtual void log_entry_value(std::ostream& os, lazy_ostream const& value);
    // Part of the entry's text; an entry may have several.
    virtual void log_entry_value(std::ostream& os, cstring value) = 0;
    // The entry ends.
    virtual void log_entry_finish(std::ostream& os) = 0;

    // The context of an entry (QUILL_TEST_CONTEXT, QUILL_TEST_INFO) begins,
    // one frame is written, the context ends.
    virtual void entry_context_start(std::ostream& os, log_level level) = 0;
    virtual void log_entry_context(std::ostream& os, log_level level, cstring context) = 0;
    virtual void entry_context_finish(std::ostream& os, log_level level) = 0;

    // The least level this format writes. An override calls this one: it
    // tells the log that who hears of passing checks may have changed.
    virtual void set_log_level(log_level new_level);
    virtual log_level get_log_level() const;
    // Whether the entries of passing checks are to reach this formatter;
    // asked before each passing check that could skip the log. By default,
    // when its level lets them through. A formatter that changes its answer
    // other than through set_log_level calls that first.
    virtual bool wants_passing_assertions() const;
    // The sink used when none is given ("stdout", or a file name).
    virtual std::string get_default_stream_description() const;

protected:
    log_level m_log_level = level_error; // see set_log_level
};

} // namespace unit_test
} // namespace quill

#endif
