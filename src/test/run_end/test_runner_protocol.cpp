/*
 * Follows the conventions by which an outside test runner talks to a test program through
 * environment variables and marker files. select_shard reads the requested shard, asks shard_cases
 * for its cases and cuts the rest out of the tree in place, so it has to come before anything that
 * relies on the full tree. The skip note and the premature exit marker work independently of
 * sharding. Each does nothing when its variable is unset or empty.
 */
#include "test/run_end/test_runner_protocol.hpp"

#include "test/run_end/shard_partition.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quill::unit_test::framework::impl {

namespace {

char const* variable(char const* name) noexcept {
    char const* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

unsigned shard_number(char const* name, char const* text) {
    char* end = nullptr;
    unsigned long const value = std::strtoul(text, &end, 10);
    // strtoul accepts a minus sign and wraps the value round, hence the separate test for it.
    // `end` catches text without digits and trailing characters: "4x" stops at the x and is
    // refused.
    if (end == text || *end != '\0' || *text == '-' || value > 0xFFFFFFFFul)
        throw setup_error(std::string("Invalid sharding: ") + name + "=" + text +
                          " is not a number");
    return static_cast<unsigned>(value);
}

// Total and index from the first pair present: Bazel's names, then
// GoogleTest's. Total 0: no sharding.
void shard_request(unsigned& total, unsigned& index) {
    total = index = 0;
    char const* const pairs[][2] = {{"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX"},
                                    {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"}};
    for (auto const& pair : pairs) {
        char const* const total_text = variable(pair[0]);
        char const* const index_text = variable(pair[1]);
        if (total_text == nullptr && index_text == nullptr)
            continue;
        if (total_text == nullptr || index_text == nullptr)
            throw setup_error(std::string("Invalid sharding: ") + pair[0] + " and " + pair[1] +
                              " go together");
        total = shard_number(pair[0], total_text);
        index = shard_number(pair[1], index_text);
        // With a total of 4 the valid indexes are 0 to 3. An explicit total of 0 throws, so a 0
        // seen by the caller can only mean that no pair was set.
        if (total == 0 || index >= total)
            throw setup_error(std::string("Invalid sharding: ") + pair[1] + "=" + index_text +
                              " is not below " + pair[0] + "=" + total_text);
        return;
    }
}

// Append mode creates a missing file and leaves the contents of an existing one alone.
void touch(char const* path) {
    std::ofstream(path, std::ios::app | std::ios::binary);
}

// Keeps the cases in `kept` and the suites that still hold one; true when
// something below `tu` is kept. Suites are enabled when a kept case is.
bool prune(test_unit& tu, std::unordered_set<unit_id> const& kept, bool& any_enabled) {
    if (tu.type == type_case) {
        if (kept.count(tu.id) == 0)
            return false;
        any_enabled = any_enabled || tu.is_enabled();
        return true;
    }
    test_suite& ts = static_cast<test_suite&>(tu);
    // A copy, because children are removed from the suite during the loop.
    std::vector<unit_id> const children = ts.children;
    bool enabled = false;
    for (unit_id child : children) {
        if (!prune(get(child, type_any), kept, enabled)) {
            ts.remove(child);
            // The entries hold the child's id as their value, not their key, so the whole
            // container is searched.
            for (auto it = ts.execution_order.begin(); it != ts.execution_order.end();)
                it = it->second == child ? ts.execution_order.erase(it) : std::next(it);
        }
    }
    ts.current_state = enabled ? state_enabled : state_disabled;
    any_enabled = any_enabled || enabled;
    return !ts.children.empty();
}

} // namespace

bool select_shard(test_unit& root) {
    unsigned total = 0;
    unsigned index = 0;
    shard_request(total, index);
    if (total == 0)
        return false;
    // Touched only once the request has proved valid: a malformed one has thrown by now.
    if (char const* status = variable("TEST_SHARD_STATUS_FILE"))
        touch(status);

    std::vector<unit_id> const mine = shard_cases(root, total, index);
    std::unordered_set<unit_id> const kept(mine.begin(), mine.end());
    bool enabled = false;
    // The result is ignored because the root stays even when nothing below it is kept.
    prune(root, kept, enabled);
    // A shard left without cases to run runs nothing, and passes.
    if (!enabled)
        root.current_state = state_enabled;
    return true;
}

void note_skipped_for_ctest(test_unit const& tu, cstring reason) {
    char const* const wanted = variable("QUILL_CTEST_CASE");
    if (wanted == nullptr)
        return;
    std::string_view const target(wanted);
    bool const master = tu.parent_id == invalid_unit_id;
    std::string const path = master ? std::string() : tu.full_name();
    // For the target "a/b/c" the suite "a/b" counts, being an ancestor, but "a/bc" does not.
    // Comparing sizes first keeps the index within the target.
    bool const covers =
        master || target == path ||
        (target.size() > path.size() && target.starts_with(path) && target[path.size()] == '/');
    if (!covers)
        return;
    std::cout << "Skipped by Quill.Test: test " << tu.type_name << " \""
              << (master ? tu.name : path) << "\" is skipped because " << reason << std::endl;
}

premature_exit_marker::premature_exit_marker(bool outermost) {
    if (!outermost)
        return;
    if (char const* path = variable("TEST_PREMATURE_EXIT_FILE")) {
        touch(path);
        m_made = true;
    }
}

// A process that dies before this runs leaves the file behind, which is how the runner notices an
// early exit.
premature_exit_marker::~premature_exit_marker() {
    if (!m_made)
        return;
    if (char const* path = variable("TEST_PREMATURE_EXIT_FILE"))
        std::remove(path);
}

} // namespace quill::unit_test::framework::impl
