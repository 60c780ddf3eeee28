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
inline constexpr int code_success = 0;
inline constexpr int code_exception_failure = 200;
inline constexpr int code_test_failure = 201;

class QUILL_TEST_DECL test_results {
public:
    test_results() noexcept = default;

    bool passed() const noexcept;
    bool aborted() const noexcept { return is_aborted; }
    bool skipped() const noexcept { return is_skipped; }
    bool timed_out() const noexcept { return is_timed_out; }
    int result_code() const noexcept;

    // Adds every counter but expected_failures; the flags stay.
    test_results& operator+=(test_results const& other) noexcept;
    void clear() noexcept { *this = test_results(); }

    std::uint32_t test_suites = 0;
    std::uint32_t assertions_passed = 0;
    std::uint32_t assertions_failed = 0;
    std::uint32_t warnings_failed = 0;
    std::uint32_t expected_failures = 0;
    std::uint32_t test_cases_passed = 0;
    std::uint32_t test_cases_passed_with_warnings = 0;
    std::uint32_t test_cases_failed = 0;
    std::uint32_t test_cases_skipped = 0;
    std::uint32_t test_cases_aborted = 0;
    std::uint32_t test_cases_timed_out = 0;
    std::uint32_t test_suites_timed_out = 0;
    std::uint32_t duration_microseconds = 0;
    bool is_aborted = false;
    bool is_skipped = false;
    bool is_timed_out = false;
};

class QUILL_TEST_DECL results_collector_t : public test_observer {
public:
    static results_collector_t& instance();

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
