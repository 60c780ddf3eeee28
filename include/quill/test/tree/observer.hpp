// test_observer: how the run reaches the log, the results collector, the
// progress monitor and user observers. Starts, skips, time-outs, aborts,
// assertions and caught exceptions are delivered in ascending priority order,
// unit and run finishes in descending order.
#ifndef QUILL_TEST_TREE_OBSERVER_HPP
#define QUILL_TEST_TREE_OBSERVER_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/utils/basic_cstring.hpp>

namespace quill {

class execution_exception;

namespace unit_test {

enum assertion_result { assertion_failed = 0, assertion_passed = 1, assertion_warned = 2 };

class QUILL_SYMBOL_VISIBLE test_observer {
public:
    virtual void test_start(unsigned long /*case_count*/, unit_id /*root_id*/) {}
    virtual void test_finish() {}
    virtual void test_aborted() {}

    virtual void test_unit_start(test_unit const&) {}
    // elapsed: microseconds
    virtual void test_unit_finish(test_unit const&, unsigned long /*elapsed*/) {}
    virtual void test_unit_skipped(test_unit const&) {}
    virtual void test_unit_skipped(test_unit const& tu, cstring /*reason*/) {
        test_unit_skipped(tu);
    }
    virtual void test_unit_timed_out(test_unit const&) {}
    virtual void test_unit_aborted(test_unit const&) {}

    virtual void assertion_result(unit_test::assertion_result) {}
    virtual void exception_caught(execution_exception const&) {}

    virtual int priority() { return 0; }

protected:
    test_observer() = default;
    test_observer(test_observer const&) = default;
    test_observer& operator=(test_observer const&) = default;
    virtual ~test_observer() = default;
};

// Lower priority first; equal priorities by address.
struct observer_order {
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

    void clear() noexcept { m_has_failure = false; }
    bool has_failed() const noexcept { return m_has_failure; }

private:
    bool m_has_failure = false;
};

} // namespace unit_test
} // namespace quill

#endif
