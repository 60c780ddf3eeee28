// The parent's side of an isolated run: the cases run in child processes of
// this executable, up to `jobs` at once, in batches taken in the run's order
// ahead of the walk; the walk, as it reaches each case, waits for what its
// child recorded and tells it to this process's observers and log, so that
// the documents are written here alone and in the walk's order. A child
// that dies costs its running case only, failed with the reason; the rest of
// its batch goes to a new child. A case that depends on others is run only
// when the walk reaches it, after them.
#ifndef QUILL_SRC_TEST_ISOLATION_ISOLATED_RUNNER_HPP
#define QUILL_SRC_TEST_ISOLATION_ISOLATED_RUNNER_HPP

#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_monitor.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quill::unit_test::isolation {

struct run_settings {
    unsigned jobs = 1;
    unsigned retries = 0;
};

// From QUILL_TEST_ISOLATE, QUILL_TEST_JOBS and QUILL_TEST_RETRIES; none when
// the run stays in this process. A malformed value is a setup_error.
std::optional<run_settings> settings_from_environment();

struct planned_case {
    unit_id id;
    // Free to run before the walk reaches it: neither it nor a suite above
    // it depends on anything.
    bool ahead;
};

class isolated_runner {
public:
    // `plan`: the cases the walk may reach, in its order.
    isolated_runner(run_settings settings, std::vector<planned_case> const& plan);
    // Children still running (cases the walk did not reach) are killed.
    ~isolated_runner();
    isolated_runner(isolated_runner const&) = delete;
    isolated_runner& operator=(isolated_runner const&) = delete;

    // Runs the case in a child (or takes what a child did ahead) and tells
    // it here, between the case's start and end, which the caller tells;
    // `elapsed` is what the child measured.
    unit_test_monitor_t::error_level run_case(test_case const& tc, std::uint32_t& elapsed);

    struct state;

private:
    std::unique_ptr<state> m_state;
};

// The run is ending abruptly (a signal, a fault): the children of the
// isolated run in progress, if any, are killed rather than left running.
void kill_children() noexcept;

} // namespace quill::unit_test::isolation

#endif
