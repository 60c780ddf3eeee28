// The files and variables by which test runners (Bazel's, and the CI
// systems and remote-execution services that speak its protocol) drive a
// test program: a share of the cases by TEST_TOTAL_SHARDS and
// TEST_SHARD_INDEX (or GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), the
// TEST_SHARD_STATUS_FILE touched, the TEST_PREMATURE_EXIT_FILE present
// while the run is under way. Without these variables nothing changes. And
// CTest's side of quill_discover_tests: QUILL_CTEST_CASE names the case a
// CTest test stands for.
#ifndef QUILL_SRC_TEST_RUN_END_TEST_RUNNER_PROTOCOL_HPP
#define QUILL_SRC_TEST_RUN_END_TEST_RUNNER_PROTOCOL_HPP

#include <quill/test/tree/test_unit.hpp>

namespace quill::unit_test::framework::impl {

// Leaves below `root` only the cases of this process's shard, with the
// cases they depend on, the status file touched. False when no sharding is
// asked for; a malformed request is a setup_error.
bool select_shard(test_unit& root);

// When `tu` is the case QUILL_CTEST_CASE names, or a suite above it, says
// on standard output that it is skipped (by a precondition or a failed
// dependency) in a line CTest reads as a skip.
void note_skipped_for_ctest(test_unit const& tu, cstring reason);

// Present from construction to destruction of the outermost run; left
// behind by a process that dies in between.
class premature_exit_marker {
public:
    explicit premature_exit_marker(bool outermost);
    ~premature_exit_marker();
    premature_exit_marker(premature_exit_marker const&) = delete;
    premature_exit_marker& operator=(premature_exit_marker const&) = delete;

private:
    bool m_made = false;
};

} // namespace quill::unit_test::framework::impl

#endif
