// The files and variables by which test runners (Bazel's, and the CI
// systems and remote-execution services that speak its protocol) drive a
// test program: a share of the cases by TEST_TOTAL_SHARDS and
// TEST_SHARD_INDEX (or GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), the
// TEST_SHARD_STATUS_FILE touched, the TEST_PREMATURE_EXIT_FILE present
// while the run is under way. Without these variables nothing changes.
#ifndef QUILL_SRC_TEST_RUN_END_TEST_RUNNER_PROTOCOL_HPP
#define QUILL_SRC_TEST_RUN_END_TEST_RUNNER_PROTOCOL_HPP

#include <quill/test/tree/test_unit.hpp>

namespace quill::unit_test::framework::impl {

// Leaves below `root` only the cases of this process's shard, with the
// cases they depend on, the status file touched. False when no sharding is
// asked for; a malformed request is a setup_error.
bool select_shard(test_unit& root);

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
