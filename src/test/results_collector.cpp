// The results collector: per-unit records filled from the run's notifications.
#include "test/framework_state.hpp"
#include "test/quiet_pass.hpp"

#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>
#include <quill/test/utils/lazy_ostream.hpp>

#include <deque>
#include <map>
#include <ostream>
#include <vector>

namespace quill::unit_test {

// test_results

bool test_results::passed() const noexcept {
    return !is_skipped && test_cases_failed == 0 && assertions_failed <= expected_failures &&
           !is_timed_out && test_cases_timed_out == 0 && !is_aborted;
}

int test_results::result_code() const noexcept {
    if (is_skipped)
        return code_test_failure;
    if (passed())
        return code_success;
    if (assertions_failed > expected_failures || is_timed_out || test_cases_timed_out != 0)
        return code_test_failure;
    return code_exception_failure;
}

test_results& test_results::operator+=(test_results const& other) noexcept {
    test_suites += other.test_suites;
    assertions_passed += other.assertions_passed;
    assertions_failed += other.assertions_failed;
    warnings_failed += other.warnings_failed;
    test_cases_passed += other.test_cases_passed;
    test_cases_passed_with_warnings += other.test_cases_passed_with_warnings;
    test_cases_failed += other.test_cases_failed;
    test_cases_skipped += other.test_cases_skipped;
    test_cases_aborted += other.test_cases_aborted;
    test_cases_timed_out += other.test_cases_timed_out;
    test_suites_timed_out += other.test_suites_timed_out;
    test_cases_flaky += other.test_cases_flaky;
    duration_microseconds += other.duration_microseconds;
    return *this;
}

namespace {

// Records by id. Ids are handed out densely from the first id of each kind,
// so records live in two deques (which keep references valid as they grow);
// ids far beyond anything seen so far go to a map.
class results_store {
public:
    test_results& operator[](unit_id id) { return entry(id).results; }
    void erase(unit_id id) { entry(id) = record(); }
    // Pending: enabled when the run started, and neither started nor skipped
    // since.
    bool pending(unit_id id) { return entry(id).pending; }
    void set_pending(unit_id id, bool on) { entry(id).pending = on; }
    // A dense record is the record of its id for good; a sparse one is
    // replaced once the dense records grow up to its id.
    bool is_dense(unit_id id) const noexcept {
        bool const suite = id < first_case_id;
        return (suite ? id : id - first_case_id) < (suite ? m_suites : m_cases).size();
    }

private:
    struct record {
        test_results results;
        bool pending = false;
    };

    record& entry(unit_id id) {
        bool const suite = id < first_case_id;
        std::deque<record>& dense = suite ? m_suites : m_cases;
        std::size_t const index = suite ? id : id - first_case_id;
        if (index < dense.size())
            return dense[index];
        if (index < dense.size() + dense_slack) {
            dense.resize(index + 1);
            return dense[index];
        }
        return m_sparse[id];
    }

    // Growth beyond the largest record so far that stays dense.
    static constexpr std::size_t dense_slack = 1u << 20;
    std::deque<record> m_suites;
    std::deque<record> m_cases;
    std::map<unit_id, record> m_sparse;
};

results_store& store() {
    static results_store s;
    return s;
}

// Fresh records for a subtree. When a run starts, a unit that is to run
// starts as aborted (pending): if the run never reaches it (a fixture above
// it failed, a critical error stopped the walk), that is what it stays; a
// unit that is not to run starts as skipped, also when the walk never gets
// to tell it so. Below a skipped suite every unit is skipped too.
class reset_subtree : public test_tree_visitor {
public:
    explicit reset_subtree(bool run_start) : m_run_start(run_start) {}

    using test_tree_visitor::visit;
    bool visit(test_unit const& tu) override {
        results_store& records = store();
        records.erase(tu.id);
        test_results& tr = records[tu.id];
        if (m_run_start && tu.is_enabled()) {
            tr.is_aborted = true;
            records.set_pending(tu.id, true);
            return true;
        }
        tr.is_skipped = true;
        if (tu.type == type_suite) {
            test_case_counter counter(true);
            traverse_test_tree(tu.id, counter, true);
            records[tu.id].test_cases_skipped = counter.count;
        }
        return true;
    }

private:
    bool m_run_start;
};

void summarize_suite(test_unit const& ts);

// Sums the records below a suite into the suite's record.
class results_collect_helper : public test_tree_visitor {
public:
    results_collect_helper(test_results& tr, test_unit const& ts) : m_tr(tr), m_ts(ts) {}

    using test_tree_visitor::visit;
    void visit(test_case const& tc) override {
        store().set_pending(tc.id, false);
        test_results const& tr = store()[tc.id];
        add_allowance_and_excess(tr);
        m_tr += tr;
        if (tr.skipped()) {
            if (tr.timed_out())
                ++m_tr.test_cases_timed_out;
            else
                ++m_tr.test_cases_skipped;
        } else if (!tr.passed()) {
            if (tr.timed_out()) {
                ++m_tr.test_cases_timed_out;
            } else if (!tc.is_enabled()) {
                ++m_tr.test_cases_skipped;
            } else {
                if (tr.aborted())
                    ++m_tr.test_cases_aborted;
                ++m_tr.test_cases_failed;
            }
        } else if (tr.warnings_failed != 0) {
            ++m_tr.test_cases_passed_with_warnings;
        } else {
            ++m_tr.test_cases_passed;
        }
        if (tr.passed() && tr.failed_attempts != 0)
            ++m_tr.test_cases_flaky;
    }

    bool test_suite_start(test_suite const& ts) override {
        if (&ts == &m_ts)
            return true;
        // A suite the run never reached has no sum of its own yet.
        if (store().pending(ts.id)) {
            summarize_suite(ts);
            store().set_pending(ts.id, false);
        }
        test_results const& tr = store()[ts.id];
        add_allowance_and_excess(tr);
        m_tr += tr;
        ++m_tr.test_suites;
        if (tr.timed_out())
            ++m_tr.test_suites_timed_out;
        return false;
    }

    // The allowance of the units below that ran.
    std::uint32_t allowance() const noexcept { return m_allowance; }
    // Their failures that no allowance of theirs covers.
    std::uint32_t excess() const noexcept { return m_excess; }

private:
    void add_allowance_and_excess(test_results const& tr) noexcept {
        m_allowance += tr.expected_failures;
        if (tr.assertions_failed > tr.expected_failures)
            m_excess += tr.assertions_failed - tr.expected_failures;
    }

    test_results& m_tr;
    test_unit const& m_ts;
    std::uint32_t m_allowance = 0;
    std::uint32_t m_excess = 0;
};

// A suite's allowance is its own declared part and what its children that
// ran bring: a unit that never runs cannot absorb a failure elsewhere. And
// an allowance covers the unit that declares it and its subtree only: the
// failures of a child beyond the child's allowance, and the suite's own
// (in its fixtures), are covered by the suite's own part alone, never by a
// sibling's. When some are left over, the suite's allowance is what was
// covered, so that its record fails by its assertions.
void summarize_suite(test_unit const& ts) {
    std::uint32_t const own_failed = store()[ts.id].assertions_failed;
    test_results& tr = store()[ts.id];
    results_collect_helper collector(tr, ts);
    traverse_test_tree(ts.id, collector, true);
    std::uint32_t declared_below = 0;
    for (unit_id child : static_cast<test_suite const&>(ts).children)
        declared_below += framework::get(child, type_any).expected_failures;
    std::uint32_t const own =
        ts.expected_failures > declared_below ? ts.expected_failures - declared_below : 0;
    std::uint32_t const uncovered = collector.excess() + own_failed;
    std::uint32_t const excess = uncovered > own ? uncovered - own : 0;
    test_results& summed = store()[ts.id];
    summed.expected_failures =
        excess == 0 ? own + collector.allowance() : summed.assertions_failed - excess;
}

// Writes a unit's full name only when a logger takes the entry.
struct full_name_of {
    test_unit const& unit;
    friend std::ostream& operator<<(std::ostream& os, full_name_of const& n) {
        return os << n.unit.full_name();
    }
};

void log_case_message(test_unit const& tu, char const* what) {
    framework::impl::log_framework_message(lazy_ostream::instance()
                                           << "Test case " << full_name_of{tu} << what);
}

} // namespace

results_collector_t& results_collector_t::instance() {
    static results_collector_t collector;
    return collector;
}

test_results const& results_collector_t::results(unit_id id) const {
    return store()[id];
}

void results_collector_t::test_start(unsigned long, unit_id root_id) {
    reset_subtree eraser(true);
    traverse_test_tree(root_id, eraser, true);
}

void results_collector_t::test_unit_start(test_unit const& tu) {
    results_store& records = store();
    test_results& tr = records[tu.id];
    // What was counted for the unit since the run started stays (a check in
    // an observer notified before this one); a record of an earlier run goes.
    if (records.pending(tu.id))
        tr.is_aborted = false;
    else
        tr.clear();
    records.set_pending(tu.id, false);
    tr.expected_failures = tu.expected_failures;
    // The checks that failed before, while no test ran, are the module's.
    if (tu.parent_id == invalid_unit_id)
        tr.assertions_failed += framework::impl::framework_state::instance().failures_outside_tests;
}

void results_collector_t::test_unit_finish(test_unit const& tu, unsigned long elapsed) {
    test_results& tr = store()[tu.id];
    if (tu.type == type_suite) {
        summarize_suite(tu);
    } else if (!tr.aborted()) {
        if (tr.assertions_failed < tr.expected_failures)
            log_case_message(tu, " has fewer failures than expected");
        // The log entry above may have run user code; read the record again.
        test_results const& now = store()[tu.id];
        if (!now.aborted() && now.assertions_failed == 0 && now.assertions_passed == 0)
            log_case_message(tu, " did not check any assertions");
    }
    store()[tu.id].duration_microseconds = static_cast<std::uint32_t>(elapsed);
}

void results_collector_t::test_unit_skipped(test_unit const& tu, cstring) {
    results_store& records = store();
    bool const pending = records.pending(tu.id);
    test_results kept = records[tu.id];
    if (tu.type == type_suite) {
        reset_subtree skipper(false);
        traverse_test_tree(tu.id, skipper, true);
    }
    test_results& tr = records[tu.id];
    tr.clear();
    // Checks counted for the unit in this run (in its precondition, say) stay.
    if (pending) {
        tr.assertions_passed = kept.assertions_passed;
        tr.assertions_failed = kept.assertions_failed;
        tr.warnings_failed = kept.warnings_failed;
    }
    records.set_pending(tu.id, false);
    tr.is_skipped = true;
    if (tu.type == type_suite) {
        test_case_counter counter(true);
        traverse_test_tree(tu.id, counter, true);
        store()[tu.id].test_cases_skipped = counter.count;
    }
}

void results_collector_t::test_unit_timed_out(test_unit const& tu) {
    store()[tu.id].is_timed_out = true;
}

void results_collector_t::test_unit_aborted(test_unit const& tu) {
    store()[tu.id].is_aborted = true;
}

// Dense records never move nor go away (erasing one only clears it), so the
// record of the last unit seen can be kept for the next notification.
inline test_results& results_collector_t::current_record() {
    framework::impl::framework_state const& state = framework::impl::framework_state::instance();
    unit_id id = state.current_unit;
    // Without a current unit a check counts against the master suite.
    if (id == invalid_unit_id && state.master != nullptr)
        id = state.master->id;
    if (m_current_record != nullptr && id == m_current_id)
        return *m_current_record;
    results_store& records = store();
    test_results& tr = records[id];
    if (records.is_dense(id)) {
        m_current_record = &tr;
        m_current_id = id;
    }
    return tr;
}

std::uint32_t* impl::passed_count_of_current_unit() {
    framework::impl::framework_state const& state = framework::impl::framework_state::instance();
    unit_id id = state.current_unit;
    if (id == invalid_unit_id && state.master != nullptr)
        id = state.master->id;
    results_store& records = store();
    return records.is_dense(id) ? &records[id].assertions_passed : nullptr;
}

void results_collector_t::assertion_result(unit_test::assertion_result ar) {
    test_results& tr = current_record();
    switch (ar) {
    case assertion_failed:
        ++tr.assertions_failed;
        break;
    case assertion_passed:
        ++tr.assertions_passed;
        break;
    case assertion_warned:
        ++tr.warnings_failed;
        break;
    default:
        break;
    }
}

void results_collector_t::exception_caught(execution_exception const& ex) {
    test_results& tr = current_record();
    ++tr.assertions_failed;
    if (ex.failure() == execution_exception::execution_timeout)
        tr.is_timed_out = true;
}

} // namespace quill::unit_test

namespace quill::unit_test::isolation::results {

// An isolated case's child counted its passing checks without telling.
void set_passed_checks(unit_id id, std::uint32_t passed) {
    store()[id].assertions_passed = passed;
}

void mark_flaky(unit_id id, std::uint32_t failed_attempts) {
    store()[id].failed_attempts = failed_attempts;
}

} // namespace quill::unit_test::isolation::results
