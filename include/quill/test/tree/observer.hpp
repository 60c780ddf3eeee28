// test_observer: how the run reaches the log, the results collector, the
// progress monitor and user observers. Starts, skips, time-outs, aborts,
// assertions and caught exceptions are delivered in ascending priority order,
// unit and run finishes in descending order.
#ifndef QUILL_TEST_TREE_OBSERVER_HPP
#define QUILL_TEST_TREE_OBSERVER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/test_unit_fwd.hpp>
#include <quill/utils/basic_cstring.hpp>

namespace quill {

class execution_exception;

namespace unit_test {

// The outcome of one assertion: failed, passed, or failed at warning level.
enum assertion_result { assertion_failed = 0, assertion_passed = 1, assertion_warned = 2 };

// Hears every event of a run. Every operation does nothing by default;
// override the ones of interest and register the observer with
// framework::register_observer, which keeps a reference to it.
class QUILL_SYMBOL_VISIBLE test_observer {
public:
    // A run starts with `case_count` test cases to run below `root_id`.
    virtual void test_start(unsigned long /*case_count*/, unit_id /*root_id*/) {}
    // The run has ended.
    virtual void test_finish() {}
    // A critical failure, or a check made while no run is in progress.
    virtual void test_aborted() {}

    // A test unit starts, before its fixtures.
    virtual void test_unit_start(test_unit const&) {}
    // A test unit ends; `elapsed` in microseconds.
    virtual void test_unit_finish(test_unit const&, unsigned long /*elapsed*/) {}
    // A test unit is skipped (disabled, its time budget spent, a dependency or
    // precondition failed); the second form has the reason and by default
    // forwards to the first.
    virtual void test_unit_skipped(test_unit const&) {}
    virtual void test_unit_skipped(test_unit const& tu, cstring /*reason*/) {
        test_unit_skipped(tu);
    }
    // A suite ran longer than its time limit.
    virtual void test_unit_timed_out(test_unit const&) {}
    // A unit ended early: an exception or a failed REQUIRE.
    virtual void test_unit_aborted(test_unit const&) {}

    // An assertion was evaluated.
    virtual void assertion_result(unit_test::assertion_result) {}
    // A monitored call failed (exception, fault, time-out).
    virtual void exception_caught(execution_exception const&) {}

    // The order among observers: lower first for starts, skips, assertions and
    // exceptions; higher first for finishes. The log has 2, the results
    // collector 3, the progress monitor 4.
    virtual int priority() { return 0; }

    // Whether the observer is to hear of checks that pass. One that answers
    // false lets a passing check that no logger writes skip the observers
    // altogether; asked when the observer is registered. By default an
    // observer hears of every check.
    virtual bool wants_passing_assertions() { return true; }

protected:
    test_observer() = default;
    test_observer(test_observer const&) = default;
    test_observer& operator=(test_observer const&) = default;
    virtual ~test_observer() = default;
};

// Orders observers: lower priority first; equal priorities by address.
struct observer_order {
    // Whether `a` is notified before `b` in ascending order.
    bool operator()(test_observer* a, test_observer* b) const {
        int const pa = a->priority();
        int const pb = b->priority();
        return pa < pb || (pa == pb && a < b);
    }
};

// Detects failures while the run's start and finish notifications are made.
class QUILL_TEST_DECL framework_init_observer_t : public test_observer {
public:
    void test_start(unsigned long, unit_id) override;
    void assertion_result(unit_test::assertion_result r) override;
    void exception_caught(execution_exception const&) override;
    void test_aborted() override;
    bool wants_passing_assertions() override { return false; }

    void clear() noexcept { m_has_failure = false; }           // forgets failures
    bool has_failed() const noexcept { return m_has_failure; } // any since then

private:
    bool m_has_failure = false;
};

} // namespace unit_test
} // namespace quill

#endif
