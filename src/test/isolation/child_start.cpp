/*
 * Starts a child for a request by listing the changes to its environment and handing them to
 * child_process with the capture files. A second helper shortens captured text for failure
 * messages.
 */
#include "test/isolation/child_start.hpp"

#include <string>
#include <vector>

namespace quill::unit_test::isolation {

namespace {

char const* const parent_only_variables[] = {
    "QUILL_TEST_ISOLATE",       "QUILL_TEST_JOBS",      "QUILL_TEST_RETRIES",
    "XML_OUTPUT_FILE",          "TEST_TOTAL_SHARDS",    "TEST_SHARD_INDEX",
    "GTEST_TOTAL_SHARDS",       "GTEST_SHARD_INDEX",    "TEST_SHARD_STATUS_FILE",
    "TEST_PREMATURE_EXIT_FILE", "TESTBRIDGE_TEST_ONLY", "QUILL_CTEST_CASE",
};

} // namespace

std::unique_ptr<child_process> start_child(child_request const& request, capture_file& out,
                                           capture_file& err) {
    std::vector<environment_change> changes;
    for (char const* name : parent_only_variables)
        changes.push_back({name, std::nullopt});
    // Setting the variable replaces a request this process was itself started with.
    changes.push_back({child_variable, request.encode()});
    return std::make_unique<child_process>(changes, out, err, channel_variable);
}

std::string tail_of(std::string const& text, std::size_t max_bytes) {
    if (text.size() <= max_bytes)
        return text;
    // With "aaaa\nbbbb" and a limit of 6, the cut falls at 3, moves past the newline at 4, and the
    // result is "...\nbbbb".
    std::size_t from = text.size() - max_bytes;
    std::size_t const line = text.find('\n', from);
    if (line != std::string::npos && line + 1 < text.size())
        from = line + 1;
    return "...\n" + text.substr(from);
}

} // namespace quill::unit_test::isolation
