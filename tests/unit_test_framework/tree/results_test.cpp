// Results collection: records per unit, suite sums, result codes, the two
// log entries of the end-of-case checks, and dependency checks.
#include "tree_support.hpp"

#include <quill/test/detail/log_enums.hpp>
#include <quill/test/unit_test_log.hpp>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace tree_test;
using std::string;

namespace {

// This helper and the two after it hand one bare result to the framework, so a case body can
// produce an exact count of passes, failures and warnings without using a check macro.
void pass() {
    fw::assertion_result(ut::assertion_passed);
}
void fail() {
    fw::assertion_result(ut::assertion_failed);
}
// A warning is counted apart from failures: it leaves a unit passed, and a case that does nothing
// else is still reported as having checked no assertions.
void warn() {
    fw::assertion_result(ut::assertion_warned);
}

// The framework's log, at message level, into a string.
struct captured_log {
    // The log is a singleton, so its stream and threshold are state shared by the whole program.
    // Members are constructed before this body runs, so out is ready when the log is pointed at
    // it, although it is declared last.
    captured_log() {
        ut::unit_test_log_t& log = ut::unit_test_log_t::instance();
        log.set_stream(out);
        log.set_threshold_level(ut::level_message);
        fw::register_observer(log);
    }
    // The log outlives this object. It has to be moved off out here, because out is destroyed
    // right after this body and the log would keep a dangling stream.
    ~captured_log() {
        ut::unit_test_log_t& log = ut::unit_test_log_t::instance();
        log.set_threshold_level(ut::level_error);
        log.set_stream(std::cout);
    }
    // Searches everything logged since construction, so a negated call after the run shows that
    // the text did not appear at any point of it.
    bool has(string const& text) const { return out.str().find(text) != string::npos; }
    std::ostringstream out;
};

} // namespace

MINITEST_CASE(test_results_pass_and_result_codes) {
    ut::test_results r;
    MINITEST_CHECK(r.passed());
    MINITEST_CHECK_EQUAL(r.result_code(), 0);
    struct row {
        void (*change)(ut::test_results&);
        bool passed;
        int code;
    };
    // Each row changes a default, passing record. Two failures with two allowed still pass with 0;
    // a plain failure, a skip or a time-out gives 201; an abort, or a failed case with no failed
    // assertion of its own, gives 200.
    row const rows[] = {
        {[](ut::test_results& t) { t.is_skipped = true; }, false, 201},
        {[](ut::test_results& t) { t.assertions_failed = 1; }, false, 201},
        {[](ut::test_results& t) { t.assertions_failed = 2, t.expected_failures = 2; }, true, 0},
        {[](ut::test_results& t) { t.is_timed_out = true; }, false, 201},
        {[](ut::test_results& t) { t.test_cases_timed_out = 1; }, false, 201},
        {[](ut::test_results& t) { t.test_cases_failed = 1; }, false, 200},
        {[](ut::test_results& t) { t.is_aborted = true; }, false, 200},
        {[](ut::test_results& t) { t.warnings_failed = 3; }, true, 0},
    };
    for (row const& rw : rows) {
        // A new record for every row, so that no flag or counter carries over from the row before.
        ut::test_results t;
        rw.change(t);
        MINITEST_CHECK_EQUAL(t.passed(), rw.passed);
        MINITEST_CHECK_EQUAL(t.result_code(), rw.code);
    }
    // Adding a part sums its counters but not its allowance: two additions give 2 + 2 = 4 passes
    // and 1 + 1 = 2 skips, while expected_failures stays 5 instead of growing by 9 each time. The
    // aborted flag already set on the sum survives adding parts that are not aborted.
    ut::test_results sum;
    sum.expected_failures = 5;
    sum.is_aborted = true;
    ut::test_results part;
    part.assertions_passed = 2;
    part.expected_failures = 9;
    part.test_cases_skipped = 1;
    sum += part;
    sum += part;
    MINITEST_CHECK_EQUAL(sum.assertions_passed, 4u);
    MINITEST_CHECK_EQUAL(sum.test_cases_skipped, 2u);
    MINITEST_CHECK_EQUAL(sum.expected_failures, 5u);
    MINITEST_CHECK(sum.aborted());
    // Never seen: zero, passed.
    MINITEST_CHECK(ut::results_collector_t::instance().results(0xFFFF0000u).passed());
    MINITEST_CHECK_EQUAL(ut::results_collector_t::instance().results(0x1234u).result_code(), 0);
}

MINITEST_CASE(case_records_count_checks_and_suites_sum_them) {
    environment env;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& clean = tcase(s, "clean", [] { pass(), pass(), pass(); });
    ut::test_case& warned = tcase(s, "warned", [] { pass(), warn(); });
    ut::test_case& failed = tcase(s, "failed", [] { pass(), fail(); });
    // An ordinary exception counts as one failed assertion and also marks the case aborted,
    // although the body reported no result itself.
    ut::test_case& thrown = tcase(s, "thrown", [] { throw std::runtime_error("x"); });
    ut::test_suite& inner = suite(s, "inner");
    // tcase without a body supplies one that passes a single assertion, which is where the 2 in
    // the suite's sum of passes comes from.
    tcase(inner, "i1");
    tcase(inner, "i2");
    decorate(tcase(s, "off"), ut::disabled());
    finalize_and_run();

    MINITEST_CHECK_EQUAL(env.results(clean).assertions_passed, 3u);
    MINITEST_CHECK_EQUAL(env.results(warned).warnings_failed, 1u);
    MINITEST_CHECK_EQUAL(env.results(failed).assertions_failed, 1u);
    MINITEST_CHECK_EQUAL(env.results(thrown).assertions_failed, 1u);
    MINITEST_CHECK(env.results(thrown).aborted());

    // The suite's own record holds the sums of its subtree. Passes are 3 from clean, 1 each from
    // warned and failed, and 2 from inner. The count of suites covers inner but not s itself.
    ut::test_results const& r = env.results(s);
    MINITEST_CHECK_EQUAL(r.test_suites, 1u);
    MINITEST_CHECK_EQUAL(r.assertions_passed, 3u + 1 + 1 + 2);
    MINITEST_CHECK_EQUAL(r.assertions_failed, 2u);
    MINITEST_CHECK_EQUAL(r.warnings_failed, 1u);
    // A case lands in one of passed and passed-with-warnings, not both: clean, i1 and i2 make 3,
    // and warned is counted apart. The thrown case is counted twice, once among the 2 failed cases
    // and once as the aborted one.
    MINITEST_CHECK_EQUAL(r.test_cases_passed, 1u + 2);
    MINITEST_CHECK_EQUAL(r.test_cases_passed_with_warnings, 1u);
    MINITEST_CHECK_EQUAL(r.test_cases_failed, 2u);
    MINITEST_CHECK_EQUAL(r.test_cases_aborted, 1u);
    MINITEST_CHECK_EQUAL(r.test_cases_skipped, 1u);
    MINITEST_CHECK_EQUAL(env.results(master()).result_code(), ut::code_test_failure);
}

MINITEST_CASE(expected_failures_decide_between_200_and_201) {
    struct row {
        unsigned allowance;
        int failures;
        bool throws;
        int master_code;
        bool case_passed;
    };
    // With 2 allowed, 2 failures pass and a third gives 201. An exception counts as a failure too:
    // with none allowed it gives 201, and with 1 allowed it fits the allowance, but the case was
    // aborted and so still does not pass, which gives 200.
    row const rows[] = {
        {2, 2, false, 0, true},   {2, 3, false, 201, false}, {1, 1, false, 0, true},
        {0, 0, true, 201, false}, {1, 0, true, 200, false},
    };
    for (row const& rw : rows) {
        environment env;
        ut::test_case& c = tcase(master(), "c", [rw] {
            pass();
            for (int i = 0; i < rw.failures; ++i)
                fail();
            if (rw.throws)
                throw std::runtime_error("x");
        });
        decorate(c, ut::expected_failures(rw.allowance));
        finalize_and_run();
        MINITEST_CHECK_EQUAL(env.results(master()).result_code(), rw.master_code);
        MINITEST_CHECK_EQUAL(env.results(c).passed(), rw.case_passed);
    }
}

// An allowance covers the unit that declares it and its subtree: a failure
// beyond every allowance above it fails the run (201), however much of an
// allowance elsewhere is left; failed cases within theirs give 200.
MINITEST_CASE(an_allowance_covers_its_own_subtree_only) {
    struct row {
        char const* tree;
        void (*build)();
        int master_code;
    };
    // In the third tree the allowed case uses one of its two failures, and the one left over does
    // not help s2. In the last, two cases fail under a master allowance of 1: one is covered by
    // its own allowance, so only the other draws on the master's, and the run ends with 200.
    row const rows[] = {
        {"a sibling's allowance",
         [] {
             tcase(master(), "fails", [] { fail(); });
             decorate(tcase(master(), "allowed", [] { pass(); }), ut::expected_failures(1));
         },
         201},
        {"a suite's allowance",
         [] {
             ut::test_suite& s = suite(master(), "s");
             decorate(s, ut::expected_failures(1));
             tcase(s, "fails", [] { fail(); });
         },
         200},
        {"a sibling suite's allowance",
         [] {
             ut::test_suite& s1 = suite(master(), "s1");
             decorate(tcase(s1, "allowed", [] { fail(); }), ut::expected_failures(2));
             ut::test_suite& s2 = suite(master(), "s2");
             tcase(s2, "fails", [] { fail(); });
         },
         201},
        {"the master suite's allowance",
         [] {
             decorate(master(), ut::expected_failures(1));
             tcase(master(), "fails", [] { fail(); });
             decorate(tcase(master(), "allowed", [] { fail(); }), ut::expected_failures(1));
         },
         200},
    };
    for (row const& rw : rows) {
        environment env;
        rw.build();
        finalize_and_run();
        MINITEST_CHECK_EQUAL(env.results(master()).result_code(), rw.master_code);
        // The check compares two bare numbers, so the row's name is printed to tell which tree
        // gave the wrong code.
        if (env.results(master()).result_code() != rw.master_code)
            std::cout << "  with " << rw.tree << '\n';
    }
}

MINITEST_CASE(skipped_suites_count_their_cases) {
    environment env;
    ut::test_suite& s = suite(master(), "s");
    ut::test_suite& skipped = suite(s, "skipped");
    for (char const* n : {"a", "b", "c", "d"})
        tcase(skipped, n);
    // The precondition belongs to the suite, yet its cases have to be counted one by one: all 4
    // appear as skipped in the suite's record and again in its parent's.
    decorate(skipped, ut::precondition([](ut::unit_id) { return false; }));
    tcase(s, "run");
    finalize_and_run();
    MINITEST_CHECK(env.results(skipped).skipped());
    MINITEST_CHECK_EQUAL(env.results(skipped).test_cases_skipped, 4u);
    MINITEST_CHECK_EQUAL(env.results(s).test_cases_skipped, 4u);
    // A skipped suite still counts as a suite of its parent.
    MINITEST_CHECK_EQUAL(env.results(s).test_suites, 1u);
    MINITEST_CHECK_EQUAL(env.results(s).test_cases_passed, 1u);
    MINITEST_CHECK(env.rec.text().find("skipped s/skipped: precondition failed") != string::npos);
}

MINITEST_CASE(cases_without_checks_and_with_too_few_failures_are_logged) {
    environment env;
    // Declared after env and therefore destroyed before it, so the log is back on standard output
    // by the time the environment goes.
    captured_log log;
    tcase(master(), "empty", [] {});
    tcase(master(), "warning_only", [] { warn(); });
    decorate(tcase(master(), "short", [] {}), ut::expected_failures(1));
    tcase(master(), "checked", [] { pass(); });
    tcase(master(), "aborted", [] { throw std::runtime_error("x"); });
    finalize_and_run();
    MINITEST_CHECK(log.has("Test case empty did not check any assertions"));
    MINITEST_CHECK(log.has("Test case warning_only did not check any assertions"));
    // One case can get both entries: short is allowed one failure, has none, and checks nothing
    // either.
    MINITEST_CHECK(log.has("Test case short has fewer failures than expected"));
    MINITEST_CHECK(log.has("Test case short did not check any assertions"));
    MINITEST_CHECK(!log.has("Test case checked"));
    MINITEST_CHECK(!log.has("Test case aborted did not"));
    // The entries are messages and not failures: short, the third child registered, still passes.
    MINITEST_CHECK(env.results(fw::get(master().children[2], ut::type_any)).passed());
}

MINITEST_CASE(the_random_seed_is_logged) {
    environment env({"--random=7"});
    captured_log log;
    tcase(master(), "c");
    finalize_and_run();
    MINITEST_CHECK(log.has("Test cases order is shuffled using seed: 7"));
}

MINITEST_CASE(dependencies_must_be_enabled_and_have_passed) {
    environment env;
    ut::test_suite& ok = suite(master(), "ok");
    tcase(ok, "fine");
    ut::test_suite& partial = suite(master(), "partial");
    tcase(partial, "fine");
    decorate(tcase(partial, "off"), ut::disabled());
    tcase(master(), "bad", [] { fail(); });
    ut::test_case& off = tcase(master(), "off");
    decorate(off, ut::disabled());
    ut::test_case& skipped = tcase(master(), "skipped");
    // A precondition may return a result with a message instead of a plain bool; the message is
    // then appended to the reason given for the skip.
    decorate(skipped, ut::precondition([](ut::unit_id) {
                 quill::test_tools::assertion_result r(false);
                 r.message() << "not today";
                 return r;
             }));

    struct row {
        char const* path;
        char const* reason; // null: runs
    };
    // Depending on a suite asks for more than the absence of failures: partial has a passing case,
    // but its disabled one is enough to hold the dependent back. The suite ok has nothing skipped,
    // so its dependent runs.
    row const rows[] = {
        {"ok/fine", nullptr},
        {"ok", nullptr},
        {"partial", "dependency test suite \"partial\" has skipped test cases"},
        {"bad", "dependency test case \"bad\" has failed"},
        {"off", "dependency test case \"off\" is disabled"},
        {"skipped", "dependency test case \"skipped\" was skipped"},
    };
    std::vector<ut::test_case*> dependents;
    for (row const& r : rows) {
        // Every dependent hangs under the master suite and takes its name from the path, so "bad"
        // gives needs_bad and the expected line begins "skipped needs_bad: ".
        ut::test_case& d = tcase(master(), (string("needs_") + r.path).c_str());
        decorate(d, ut::depends_on(r.path));
        dependents.push_back(&d);
    }
    finalize_and_run();
    string const text = env.rec.text();
    // The first "skipped" is the notification and the second is the name of the case.
    MINITEST_CHECK(text.find("skipped skipped: precondition failed: not today") != string::npos);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        string const name = dependents[i]->name;
        if (rows[i].reason == nullptr)
            MINITEST_CHECK(text.find("start " + name) != string::npos);
        else
            MINITEST_CHECK_EQUAL(
                text.find("skipped " + name + ": " + rows[i].reason) != string::npos, true);
    }
}

MINITEST_MAIN()
