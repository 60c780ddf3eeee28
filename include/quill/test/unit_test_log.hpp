// The test log dispatcher: one logger per output format, each with its own
// formatter, stream and threshold. It observes the run and relays every event
// to the loggers that admit it; free-form entries are written with
//
//   unit_test_log_t::instance() << log::begin(__FILE__, __LINE__)
//                               << level_message << some_lazy_value << log::end();
//
// or, shorter, QUILL_TEST_LOG_ENTRY(level_message) << some_lazy_value;
#ifndef QUILL_TEST_UNIT_TEST_LOG_HPP
#define QUILL_TEST_UNIT_TEST_LOG_HPP

#include <quill/detail/config.hpp>
#include <quill/test/detail/log_enums.hpp>
#include <quill/test/tree/observer.hpp>
#include <quill/test/unit_test_log_formatter.hpp>
#include <quill/test/utils/lazy_ostream.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <ostream>

namespace quill {
namespace unit_test {

// Entry delimiters.
namespace log {

// Opens a free-form entry at file(line).
struct begin {
    // Where the entry comes from.
    begin(cstring file_name, std::size_t line_num) noexcept
        : m_file_name(file_name), m_line_num(line_num) {}

    cstring m_file_name;    // the source file
    std::size_t m_line_num; // the source line
};

// Closes the entry.
struct end {};

} // namespace log

namespace ut_detail {

// Carries the values of one entry and closes it at the end of the statement.
class QUILL_TEST_DECL entry_value_collector {
public:
    entry_value_collector() noexcept = default;
    // The copy takes over closing the entry.
    entry_value_collector(entry_value_collector const& rhs) noexcept : m_last(true) {
        rhs.m_last = false;
    }
    entry_value_collector& operator=(entry_value_collector const& rhs) noexcept {
        m_last = rhs.m_last;
        return *this;
    }
    ~entry_value_collector();

    entry_value_collector const& operator<<(lazy_ostream const& value) const;
    entry_value_collector const& operator<<(cstring value) const;

private:
    mutable bool m_last = true;
};

} // namespace ut_detail

// The log of a run: the observer (priority 2) that passes each event to the
// formatters of the active loggers.
class QUILL_TEST_DECL unit_test_log_t : public test_observer {
public:
    static unit_test_log_t& instance(); // the process's log

    unit_test_log_t(unit_test_log_t const&) = delete;
    unit_test_log_t& operator=(unit_test_log_t const&) = delete;

    // Observer side.
    void test_start(unsigned long test_cases_amount, unit_id root_id) override;
    void test_finish() override;
    void test_aborted() override;

    void test_unit_start(test_unit const& tu) override;
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override;
    using test_observer::test_unit_skipped;
    void test_unit_skipped(test_unit const& tu, cstring reason) override;
    void test_unit_aborted(test_unit const& tu) override;
    void test_unit_timed_out(test_unit const& tu) override;

    void exception_caught(execution_exception const& ex) override;

    int priority() override { return 2; }
    // Its loggers say what they write (unit_test_log_formatter::wants_passing_assertions).
    bool wants_passing_assertions() override { return false; }

    // Configuration. While an entry is being written these change nothing
    // (the threshold setters then return level_invalid).
    //
    // The stream of every logger, or of the logger of one format.
    void set_stream(std::ostream& os);
    void set_stream(output_format log_format, std::ostream& os);
    // The stream of that format's logger, or null.
    std::ostream* get_stream(output_format log_format) const;

    // The least level written, by every logger or by one; returns the
    // previous level.
    log_level set_threshold_level(log_level lev);
    log_level set_threshold_level(output_format log_format, log_level lev);

    // Turns on the logger of a format besides the active ones.
    void add_format(output_format log_format);
    // Makes the logger of a format the only active one.
    void set_format(output_format log_format);

    // The formatter of that format's logger, or null.
    unit_test_log_formatter* get_formatter(output_format log_format);

    // A custom formatter (format_custom) as the only logger, with the level
    // and stream of the logger it replaces, or besides the others. The
    // dispatcher takes ownership of the formatter; null removes it.
    void set_formatter(unit_test_log_formatter* the_formatter);
    void add_formatter(unit_test_log_formatter* the_formatter);

    // Rebuilds the list of active loggers.
    void configure();

    // Entries: begin, a level, values, end.
    unit_test_log_t& operator<<(log::begin const& b);
    unit_test_log_t& operator<<(log::end const&);
    unit_test_log_t& operator<<(log_level lev);
    unit_test_log_t& operator<<(cstring value);
    unit_test_log_t& operator<<(lazy_ostream const& value);

    // Sets the level of the entry just begun; the result takes its values and
    // ends the entry with the statement.
    ut_detail::entry_value_collector operator()(log_level lev);

    // Records the last checkpoint the running test passed.
    void set_checkpoint(cstring file, std::size_t line_num, cstring msg = cstring());

private:
    unit_test_log_t() = default;
};

namespace framework {
namespace impl {

// Configures the loggers from the framework's parameters (the combined
// logger definition, or log level, format and sink). Throws
// framework::setup_error or framework::nothing_to_test for bad input.
QUILL_TEST_DECL void setup_loggers();

// Closes the log sinks opened by setup_loggers.
QUILL_TEST_DECL void release_log_sinks();

} // namespace impl
} // namespace framework

} // namespace unit_test
} // namespace quill

// Starts a free-form entry of level `ll` here; stream its values into it.
#define QUILL_TEST_LOG_ENTRY(ll)                                                                   \
    (::quill::unit_test::unit_test_log_t::instance()                                               \
     << ::quill::unit_test::log::begin(__FILE__, __LINE__))(ll)

#endif
