// The JUnit log: a document for continuous-integration servers. Nothing is
// written while the tests run; what the log relays is recorded per unit and
// the whole document is written when the log finishes.
#ifndef QUILL_TEST_OUTPUT_JUNIT_LOG_FORMATTER_HPP
#define QUILL_TEST_OUTPUT_JUNIT_LOG_FORMATTER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/visitor.hpp>
#include <quill/test/unit_test_log_formatter.hpp>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace quill {
namespace unit_test {

class test_results;

namespace output {

namespace junit_impl {

// What was recorded for one unit, or for the run outside every unit.
struct junit_log_helper {
    // One logged check, message or exception.
    struct assertion_entry {
        enum kind_t { kind_info = 0, kind_error = 1, kind_failure = 2 };

        std::string message;
        std::string type;
        std::string output;
        kind_t kind = kind_info;
    };

    std::vector<std::string> system_out;
    // What the unit wrote to its standard output and error (isolated runs).
    std::string captured_out;
    std::string captured_err;
    std::string skipping_reason;
    std::vector<assertion_entry> assertion_entries;
    // The free-form entry being written is below the recording level.
    bool skipping = false;

    // Adds to the last entry's output, or to the standard output texts when
    // there is no entry.
    void append(cstring text);
};

using map_trace_t = std::map<unit_id, junit_log_helper>;

} // namespace junit_impl

// The JUNIT log format: records the run and writes the JUnit document at its
// end (to <module name>.xml by default).
class QUILL_TEST_DECL junit_log_formatter : public unit_test_log_formatter {
public:
    junit_log_formatter();

    void log_start(std::ostream& os, unsigned long test_cases_amount) override;
    void log_finish(std::ostream& os) override;
    void log_build_info(std::ostream& os, bool log_build_info) override;

    void test_unit_start(std::ostream& os, test_unit const& tu) override;
    void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long elapsed) override;
    using unit_test_log_formatter::test_unit_skipped;
    void test_unit_skipped(std::ostream& os, test_unit const& tu, cstring reason) override;
    void test_unit_timed_out(std::ostream& os, test_unit const& tu) override;
    void log_captured_output(std::ostream& os, test_unit const& tu, cstring out,
                             cstring err) override;

    void log_exception_start(std::ostream& os, log_checkpoint_data const& checkpoint,
                             execution_exception const& ex) override;
    void log_exception_finish(std::ostream& os) override;

    void log_entry_start(std::ostream& os, log_entry_data const& entry,
                         log_entry_types kind) override;
    using unit_test_log_formatter::log_entry_value;
    void log_entry_value(std::ostream& os, cstring value) override;
    void log_entry_finish(std::ostream& os) override;

    void entry_context_start(std::ostream& os, log_level level) override;
    void log_entry_context(std::ostream& os, log_level level, cstring context) override;
    void entry_context_finish(std::ostream& os, log_level level) override;

    // Only chooses what is recorded: the logger itself stays at level_success
    // so that it sees every event.
    void set_log_level(log_level new_level) override;
    // Passing checks are recorded at level "all" only.
    bool wants_passing_assertions() const override;
    // The master suite's name made a file name, with ".xml"; a numbered name
    // when that file exists already. The file is created here, so that no
    // other process takes the same name; an existing file is never chosen.
    std::string get_default_stream_description() const override;

private:
    junit_impl::junit_log_helper& current_log();

    junit_impl::map_trace_t m_unit_logs;
    junit_impl::junit_log_helper m_runner_log;
    // The units started and not finished, innermost last.
    std::vector<unit_id> m_path_to_root;
    bool m_display_build_info = false;
    // The last entry was a free-form entry, not an exception.
    bool m_last_was_entry = true;
    // 0 records infos, up to 2 messages, up to 3 warnings, 4 only failures.
    int m_recording_level = 2;
};

// Writes the document while walking the tree from its top unit.
class QUILL_TEST_DECL junit_result_helper : public test_tree_visitor {
public:
    // Writes to `stream` the document of `ts` from the recorded logs.
    junit_result_helper(std::ostream& stream, test_unit const& ts,
                        junit_impl::map_trace_t const& unit_logs,
                        junit_impl::junit_log_helper const& runner_log, bool display_build_info)
        : m_stream(stream), m_ts(ts), m_map_test(unit_logs), m_runner_log(runner_log),
          m_display_build_info(display_build_info) {}

    void visit(test_case const& tc) override;              // one testcase element
    bool test_suite_start(test_suite const& ts) override;  // the testsuite header, at the top
    void test_suite_finish(test_suite const& ts) override; // closes it, at the top
    using test_tree_visitor::visit;

private:
    // What one testcase element says; the testsuite attributes count these.
    enum class verdict { passed, failure, error, skipped };

    verdict verdict_of(test_unit const& tu, junit_impl::junit_log_helper const* log,
                       test_results const& r) const;
    void write_testcase(test_unit const& tu, junit_impl::junit_log_helper const& log,
                        test_results const& r, verdict v);
    void write_header(test_results const& r);
    void write_system_out(test_unit const* tu, junit_impl::junit_log_helper const& log,
                          bool skipped, bool passed = false);
    void write_system_err(test_unit const* tu, test_results const* r,
                          junit_impl::junit_log_helper const& log);
    std::vector<std::string> disabled_chain(test_unit const& tu) const;
    junit_impl::junit_log_helper const* find_log(unit_id id) const;

    std::ostream& m_stream;
    test_unit const& m_ts;
    junit_impl::map_trace_t const& m_map_test;
    junit_impl::junit_log_helper const& m_runner_log;
    std::size_t m_id = 0;
    bool m_display_build_info;
    // The testcase elements, written after the testsuite element that counts
    // them.
    std::ostringstream m_cases;
    std::size_t m_counts[4] = {};
    // The test cases whose name carries a suffix, so that no two cases share
    // a classname and a name (see write_testcase); filled on first use.
    std::map<unit_id, std::string> m_distinct_names;
    bool m_names_ready = false;
};

} // namespace output
} // namespace unit_test
} // namespace quill

#endif
