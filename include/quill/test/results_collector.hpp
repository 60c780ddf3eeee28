// The results collector: one test_results record per unit, filled from the
// observer notifications of a run; suites sum their subtree when they finish.
#ifndef QUILL_TEST_RESULTS_COLLECTOR_HPP
#define QUILL_TEST_RESULTS_COLLECTOR_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/observer.hpp>
#include <quill/test/tree/test_unit.hpp>

#include <cstdint>

namespace quill::unit_test {

// Process result codes of a test module.
inline constexpr int code_success = 0;             // everything passed
inline constexpr int code_exception_failure = 200; // nothing could be tested
inline constexpr int code_test_failure = 201;      // a test failed

// The record of one test unit; a suite's record sums its subtree.
class QUILL_TEST_DECL test_results {
public:
    test_results() noexcept = default; // all zero

    // Not skipped, aborted or timed out, no failed or timed-out test case,
    // and no more failed assertions than expected.
    bool passed() const noexcept;
    bool aborted() const noexcept { return is_aborted; }     // see is_aborted
    bool skipped() const noexcept { return is_skipped; }     // see is_skipped
    bool timed_out() const noexcept { return is_timed_out; } // see is_timed_out
    // code_success when passed(); code_test_failure when skipped, timed out or
    // with more failed assertions than expected; otherwise (an abort or failed
    // cases within the allowance) code_exception_failure.
    int result_code() const noexcept;

    // Adds every counter but expected_failures; the flags stay.
    test_results& operator+=(test_results const& other) noexcept;
    void clear() noexcept { *this = test_results(); } // back to all zero

    std::uint32_t test_suites = 0;                     // suites below this unit
    std::uint32_t assertions_passed = 0;               // passed assertions
    std::uint32_t assertions_failed = 0;               // failed CHECK and REQUIRE assertions
    std::uint32_t warnings_failed = 0;                 // failed WARN assertions
    std::uint32_t expected_failures = 0;               // failures the unit's decorator allows
    std::uint32_t test_cases_passed = 0;               // cases below that passed
    std::uint32_t test_cases_passed_with_warnings = 0; // ... with failed warnings
    std::uint32_t test_cases_failed = 0;               // cases that failed
    std::uint32_t test_cases_skipped = 0;              // cases that did not run
    std::uint32_t test_cases_aborted = 0;              // cases ended by a fatal failure
    std::uint32_t test_cases_timed_out = 0;            // cases over their time limit
    std::uint32_t test_suites_timed_out = 0;           // suites over their time limit
    std::uint32_t test_cases_flaky = 0;                // cases below that passed on a retry
    std::uint32_t failed_attempts = 0;                 // a case's failed runs before it passed
    std::uint32_t duration_microseconds = 0;           // the unit's running time
    bool is_aborted = false;                           // ended by a fatal failure
    bool is_skipped = false;                           // did not run
    bool is_timed_out = false;                         // ran over its time limit
};

// The observer that fills a record per unit during a run (priority 3).
class QUILL_TEST_DECL results_collector_t : public test_observer {
public:
    static results_collector_t& instance(); // the process's collector

    // A unit without a record gets a zeroed one.
    test_results const& results(unit_id id) const;

    void test_start(unsigned long case_count, unit_id root_id) override;
    void test_unit_start(test_unit const& tu) override;
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override;
    void test_unit_skipped(test_unit const& tu, cstring reason) override;
    void test_unit_timed_out(test_unit const& tu) override;
    void test_unit_aborted(test_unit const& tu) override;
    void assertion_result(unit_test::assertion_result ar) override;
    void exception_caught(execution_exception const& ex) override;
    int priority() override { return 3; }
    using test_observer::test_unit_skipped;

    results_collector_t(results_collector_t const&) = delete;
    results_collector_t& operator=(results_collector_t const&) = delete;

private:
    results_collector_t() = default;
    ~results_collector_t() override = default;

    // The record of the framework's current unit.
    test_results& current_record();

    test_results* m_current_record = nullptr;
    unit_id m_current_id = invalid_unit_id;
};

} // namespace quill::unit_test

#endif
