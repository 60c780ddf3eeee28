// The child's side of an isolated run: its log reduced to one journal that
// records, case by case, what the log's formatters and the observers were
// told, and sends it through the channel to the parent, which writes the
// documents. Nothing else is written: no report, no log file, no JUnit
// document. When the child dies, its last words say why.
#ifndef QUILL_SRC_TEST_ISOLATION_CHILD_JOURNAL_HPP
#define QUILL_SRC_TEST_ISOLATION_CHILD_JOURNAL_HPP

#include "test/isolation/child_request.hpp"
#include "test/isolation/records.hpp"

#include <quill/test/execution_monitor.hpp>

#include <string>
#include <string_view>

namespace quill::unit_test::isolation {

// Replaces the loggers and the report of this child (at initialisation, in
// the place of their set-up from the parameters).
void start_child_journal(child_request const& request);

// Sends what the journal holds still (at the end of the child's run).
void flush_child_journal();

// True in a child once its journal is started.
bool is_child() noexcept;

// A child about to die tells its parent why, with the counts of the case
// it was running; false (and nothing done) when this process is no child.
bool child_last_words(execution_exception::failure_code code, char const* reason) noexcept;

// A case the child was given did not run (a fixture above it failed here).
void note_case_not_run(unit_id id, std::string const& why);

// A death check's process tells its parent how the statement ended, then
// ends at once (exit code 0, no exit hooks).
[[noreturn]] void end_death_check_process(record outcome, std::string_view text) noexcept;

} // namespace quill::unit_test::isolation

#endif
