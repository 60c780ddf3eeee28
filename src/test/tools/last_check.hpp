// The check last begun in the running test case (tt_detail::last_check), as
// the framework uses it: the checkpoint of an exception that escapes the
// case, forgotten when the next unit starts.
#ifndef QUILL_SRC_TEST_TOOLS_LAST_CHECK_HPP
#define QUILL_SRC_TEST_TOOLS_LAST_CHECK_HPP

namespace quill::test_tools::tt_detail {

// Makes the last check the log's checkpoint, unless a checkpoint was set
// after it; either way it is forgotten.
void take_last_check_as_checkpoint();
void forget_last_check() noexcept;

} // namespace quill::test_tools::tt_detail

#endif
