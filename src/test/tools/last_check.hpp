// What the report of an exception that escapes a test case shows beside the
// exception: the check last begun in the case (tt_detail::last_check) as its
// checkpoint, and the contexts the exception closed on its way out.
#ifndef QUILL_SRC_TEST_TOOLS_LAST_CHECK_HPP
#define QUILL_SRC_TEST_TOOLS_LAST_CHECK_HPP

namespace quill::test_tools::tt_detail {

// Makes the last check the log's checkpoint, unless a checkpoint was set
// after it; either way it is forgotten.
void take_last_check_as_checkpoint();
void forget_last_check() noexcept;

// Called by the framework before it reports a caught exception, and when a
// unit starts.
void prepare_exception_report();
void forget_case_state() noexcept;

} // namespace quill::test_tools::tt_detail

#endif
