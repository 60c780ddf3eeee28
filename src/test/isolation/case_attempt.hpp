// One run of a case in a child: the records of what it did, its counts, its
// captured output and, when the child died in it, why.
#ifndef QUILL_SRC_TEST_ISOLATION_CASE_ATTEMPT_HPP
#define QUILL_SRC_TEST_ISOLATION_CASE_ATTEMPT_HPP

#include "test/isolation/records.hpp"

#include <quill/test/execution_monitor.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_monitor.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quill::unit_test::isolation {

struct case_attempt {
    // The record bodies of the case, in order.
    std::vector<std::string> records;
    bool begun = false;
    bool ended = false;
    case_counts counts;
    bool counted = false; // counts came with the end or the last words
    std::uint32_t elapsed = 0;
    std::chrono::steady_clock::time_point started;
    std::uint64_t out_from = 0;
    std::uint64_t err_from = 0;
    std::string out;
    std::string err;
    // The child ended inside the case (or never ran it).
    bool died = false;
    execution_exception::failure_code code = execution_exception::system_fatal_error;
    std::string reason;

    bool failed() const noexcept { return died || counts.failed_overall(); }
};

// Tells this process's observers and log what the child did in `tc`
// (`final`), with what the failed attempts before it (`earlier`) wrote, of
// `allowed` attempts; returns how the case ended.
unit_test_monitor_t::error_level replay_attempt(test_case const& tc, case_attempt const& final,
                                                std::vector<case_attempt> const& earlier,
                                                std::size_t allowed);

} // namespace quill::unit_test::isolation

#endif
