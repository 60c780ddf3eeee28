// The run: notifications and their order, budgets and time-outs, fixtures,
// critical failures, random order, global fixtures, the current unit and
// context entries, and failures of the start and finish notifications.
#include "tree_support.hpp"

#include <quill/test/tree/global_fixture.hpp>
#include <quill/test/utils/lazy_ostream.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace tree_test;
using std::string;

namespace {

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Throws the framework's own exception with a fatal code, which the run treats as critical: it
// stops the walk and is recorded as exception 220. A std::runtime_error is recorded as 205 and
// lets the siblings go on.
[[noreturn]] void fatal() {
    throw quill::execution_exception(quill::execution_exception::user_fatal_error, "fatal",
                                     quill::execution_exception::location());
}

// A fixture that writes its calls to a shared list.
class logging_fixture : public ut::test_unit_fixture {
public:
    // Keeps a reference to the list, so the list must outlive the run that calls the fixture.
    logging_fixture(std::vector<string>& log, string name, bool fail_setup = false)
        : m_log(log), m_name(std::move(name)), m_fail(fail_setup) {}
    // The call is logged before the throw, so a setup that fails still shows in the list.
    void setup() override {
        m_log.push_back("setup " + m_name);
        if (m_fail)
            throw std::runtime_error("no");
    }
    void teardown() override { m_log.push_back("teardown " + m_name); }

private:
    std::vector<string>& m_log;
    string m_name;
    bool m_fail;
};

// Repeated calls on one unit add fixtures, and their setups run in the order of the calls.
void add_fixture(ut::test_unit& tu, std::vector<string>& log, string name, bool fail = false) {
    decorate(tu, ut::decorator::fixture_t(std::make_shared<logging_fixture>(log, name, fail)));
}

// Builds the predicate handed to the throw checks. The text is captured by value because the
// lambda is used after this function has returned.
auto setup_error_text(string expected) {
    return [expected](fw::setup_error const& e) { MINITEST_CHECK_EQUAL(what_of(e), expected); };
}

} // namespace

MINITEST_CASE(a_tree_without_enabled_cases_is_refused_before_any_notification) {
    environment env;
    ut::test_case& only = tcase(master(), "only");
    decorate(only, ut::disabled());
    // Finalising is kept apart from running so that the check proves it is the run that refuses
    // the tree.
    fw::finalize_setup_phase();
    MINITEST_CHECK_THROWS(fw::run(), fw::setup_error, setup_error_text("test tree is empty"));
    MINITEST_CHECK(env.rec.lines.empty());
}

MINITEST_CASE(a_run_notifies_starts_skips_and_finishes_in_tree_order) {
    environment env;
    ut::test_suite& s = suite(master(), "s");
    tcase(s, "a");
    ut::test_case& off = tcase(s, "off");
    decorate(off, ut::disabled());
    // The minitest checks are not reported to the framework, so b has no assertion line in the
    // expected text, while the default body of a has one. The disabled case gets a skip line
    // alone, without start or finish, and is left out of the count of 2.
    tcase(master(), "b", [] { MINITEST_CHECK_EQUAL(fw::current_test_case().name, string("b")); });
    finalize_and_run();
    MINITEST_CHECK_EQUAL(env.rec.text(),
                         string("test_start 2 master|start Master Test Suite|start s|start s/a|"
                                "assertion 1|finish s/a|skipped s/off: disabled|finish s|start b|"
                                "finish b|finish Master Test Suite|test_finish"));
    MINITEST_CHECK(!fw::test_in_progress());
}

MINITEST_CASE(observers_are_ordered_by_priority_then_address) {
    environment env;
    fw::deregister_observer(env.rec);
    std::vector<string> log;
    // Elements of one array have a known address order, so at equal priority pair[0] must come
    // before pair[1]. They are registered the other way round below, to show that the order of
    // registration does not matter.
    recorder pair[2] = {recorder(5, "low", &log), recorder(5, "high", &log)};
    recorder first(-1, "first", &log);
    registration r1(pair[1]);
    registration r2(first);
    registration r0(pair[0]);
    fw::register_observer(pair[0]); // a set: no second copy
    tcase(master(), "c", [] {});
    finalize_and_run();
    MINITEST_CHECK_EQUAL(log.at(0), string("first:test_start 1 master"));
    MINITEST_CHECK_EQUAL(log.at(1), string("low:test_start 1 master"));
    MINITEST_CHECK_EQUAL(log.at(2), string("high:test_start 1 master"));
    // The finish goes through the observers in reverse, so the one told first of the start is told
    // last of the end.
    MINITEST_CHECK_EQUAL(log.at(log.size() - 3), string("high:test_finish"));
    MINITEST_CHECK_EQUAL(log.at(log.size() - 2), string("low:test_finish"));
    MINITEST_CHECK_EQUAL(log.at(log.size() - 1), string("first:test_finish"));

    // Registered twice, deregistered once: gone.
    fw::deregister_observer(pair[0]);
    log.clear();
    fw::run();
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test
    // for the observer's name.
    for (string const& line : log)
        MINITEST_CHECK(line.rfind("low:", 0) != 0);
}

namespace {
// On the run's start, takes one observer out and puts another in.
class rewiring_observer : public recorder {
public:
    // Priority -5 puts this observer ahead of the one it removes, which has 5, so the removal
    // happens before that one's turn in the same notification.
    rewiring_observer(recorder& leaving, recorder& joining)
        : recorder(-5, "rewire"), m_leaving(leaving), m_joining(joining) {}
    // Both changes are made while the framework is going through its observers for this very
    // notification, so its walk must survive a removal and an insertion.
    void test_start(unsigned long count, ut::unit_id root) override {
        recorder::test_start(count, root);
        fw::deregister_observer(m_leaving);
        fw::register_observer(m_joining);
    }

private:
    recorder& m_leaving;
    recorder& m_joining;
};
} // namespace

MINITEST_CASE(observers_may_register_and_deregister_others_during_a_notification) {
    environment env;
    recorder leaving(5, "leaving");
    recorder joining(9, "joining");
    rewiring_observer rewire(leaving, joining);
    registration r1(leaving);
    registration r2(rewire);
    tcase(master(), "c", [] {});
    finalize_and_run();
    // joining was registered by the rewiring observer and has no registration object here, so it
    // is taken out by hand before the local is destroyed.
    fw::deregister_observer(joining);
    // The observer taken out hears nothing more, not even the notification in
    // progress; the one put in hears the rest of the run.
    MINITEST_CHECK(leaving.lines.empty());
    MINITEST_CHECK(!joining.lines.empty());
    MINITEST_CHECK_EQUAL(joining.lines.back(), string("joining:test_finish"));
    MINITEST_CHECK(std::find(joining.lines.begin(), joining.lines.end(),
                             string("joining:start Master Test Suite")) != joining.lines.end());
}

MINITEST_CASE(a_global_configuration_observes_while_it_lives) {
    environment env;
    std::vector<string> log;
    struct configuration : ut::global_configuration {
        std::vector<string>* log = nullptr;
        void test_start(unsigned long, ut::unit_id) override { log->push_back("configuration"); }
    };
    recorder second(2, "priority 2", &log);
    registration keep(second);
    tcase(master(), "c");
    {
        // Nothing registers config explicitly; constructing it is enough. Its priority of 1 places
        // it ahead of the recorder with 2. The pointer to the list has to be set before the run,
        // since the callback uses it unchecked.
        configuration config;
        config.log = &log;
        MINITEST_CHECK_EQUAL(config.priority(), 1);
        finalize_and_run();
        MINITEST_CHECK_EQUAL(log.at(0), string("configuration"));
        MINITEST_CHECK_EQUAL(log.at(1), string("priority 2:test_start 1 master"));
        config.unregister_from_framework();
        config.unregister_from_framework(); // a second time changes nothing
    }
    log.clear();
    // The second run needs no new finalising. Its first line now comes from the recorder, which
    // shows that the configuration is gone.
    fw::run();
    MINITEST_CHECK_EQUAL(log.at(0), string("priority 2:test_start 1 master"));
}

MINITEST_CASE(an_observer_of_the_short_skip_sees_every_skip) {
    environment env;
    struct short_skip : ut::test_observer {
        using ut::test_observer::test_unit_skipped;
        // Overriding one overload would hide the others of the same name, so the using-declaration
        // above keeps them visible in this class.
        void test_unit_skipped(ut::test_unit const& tu) override { names.push_back(tu.name); }
        std::vector<string> names;
    } observer;
    registration keep(observer);
    tcase(master(), "run");
    decorate(tcase(master(), "off"), ut::disabled());
    finalize_and_run();
    MINITEST_CHECK_EQUAL(join(observer.names), string("off"));
}

MINITEST_CASE(the_init_observer_fails_on_failures_only) {
    // The observer is driven by hand here, with no run around it. A failure or an abort sets its
    // flag, warnings and passes leave it alone, and a new start clears it.
    ut::framework_init_observer_t o;
    o.assertion_result(ut::assertion_warned);
    o.assertion_result(ut::assertion_passed);
    MINITEST_CHECK(!o.has_failed());
    o.assertion_result(ut::assertion_failed);
    MINITEST_CHECK(o.has_failed());
    o.test_start(1, 1);
    MINITEST_CHECK(!o.has_failed());
    o.test_aborted();
    MINITEST_CHECK(o.has_failed());
    o.clear();
    MINITEST_CHECK_EQUAL(o.priority(), 0);
}

MINITEST_CASE(a_suite_timeout_stops_the_rest_of_the_suite) {
    environment env;
    ut::test_suite& s = suite(master(), "s");
    decorate(s, ut::timeout(1));
    // Sleeps only ever last longer: b overruns what a leaves of the second
    // whatever the machine's load, unless a alone takes the whole second.
    tcase(s, "a", [] { sleep_ms(300); });
    // Its own 5 s are capped by the 0.7 s left of the suite's second.
    decorate(tcase(s, "b", [] { sleep_ms(900); }), ut::timeout(5));
    // The suite's second is spent once b has overrun, so c is not started and is reported as
    // skipped with the time-out as its reason.
    tcase(s, "c");
    finalize_and_run();
    // b ends with exception 215 and is aborted, and the suite is then reported as timed out
    // itself. That notice comes before the skip of c, and the finish of s is still sent.
    MINITEST_CHECK_EQUAL(env.rec.text(),
                         string("test_start 3 master|start Master Test Suite|start s|start s/a|"
                                "finish s/a|start s/b|exception 215|unit_aborted s/b|finish s/b|"
                                "timed_out s|skipped s/c: timeout for the test unit is exceeded|"
                                "finish s|finish Master Test Suite|test_finish"));
    MINITEST_CHECK(env.results(s).timed_out());
    // The case that overran and the case that never got its turn are counted apart: b is timed
    // out, c is skipped.
    MINITEST_CHECK_EQUAL(env.results(s).test_cases_timed_out, 1u);
    MINITEST_CHECK_EQUAL(env.results(s).test_cases_skipped, 1u);
    MINITEST_CHECK_EQUAL(env.results(master()).result_code(), ut::code_test_failure);
}

MINITEST_CASE(a_unit_timeout_applies_when_tighter_and_wraps_in_32_bits) {
    environment env;
    ut::test_suite& roomy = suite(master(), "roomy");
    decorate(roomy, ut::timeout(30));
    // The case's 1 s is tighter than the suite's 30 s, so a sleep of 1.1 s exceeds the case's
    // limit and leaves the suite's untouched.
    decorate(tcase(roomy, "own", [] { sleep_ms(1100); }), ut::timeout(1));
    // 4295 s is 4,295,000,000 us: 32,704 us once taken in 32 bits.
    decorate(tcase(master(), "wrapped", [] { sleep_ms(150); }), ut::timeout(4295));
    // The same sleep as in wrapped but with no limit: it must not time out, which pins the other
    // result on the wrapped limit and not on the sleep.
    tcase(master(), "free", [] { sleep_ms(150); });
    finalize_and_run();
    MINITEST_CHECK(env.results(fw::get(roomy.children[0], ut::type_any)).timed_out());
    MINITEST_CHECK(!env.results(roomy).timed_out());
    MINITEST_CHECK(env.results(fw::get(master().children[1], ut::type_any)).timed_out());
    MINITEST_CHECK(!env.results(fw::get(master().children[2], ut::type_any)).timed_out());
}

MINITEST_CASE(a_failing_fixture_setup_skips_the_body_not_the_teardowns) {
    environment env;
    std::vector<string> log;
    ut::test_case& c = tcase(master(), "c", [&log] { log.push_back("body"); });
    add_fixture(c, log, "f1", true);
    add_fixture(c, log, "f2");
    tcase(master(), "next", [&log] { log.push_back("next"); });
    finalize_and_run();
    // f1 throws, so f2 is not set up and the body does not run, yet both are torn down in reverse
    // order. A teardown must therefore cope with a setup that never ran. The next case runs as
    // usual, since the exception was not a critical one.
    MINITEST_CHECK_EQUAL(join(log), string("setup f1|teardown f2|teardown f1|next"));
    MINITEST_CHECK(env.results(c).aborted());
    // The body did not run, so the time reported for the case is exactly 0.
    MINITEST_CHECK_EQUAL(env.rec.elapsed_of.at("c"), 0ul);
}

MINITEST_CASE(a_suite_fixture_failure_runs_no_child) {
    environment env;
    std::vector<string> log;
    ut::test_suite& s = suite(master(), "s");
    tcase(s, "child", [&log] { log.push_back("child"); });
    add_fixture(s, log, "ok");
    add_fixture(s, log, "bad", true);
    add_fixture(s, log, "unused");
    tcase(master(), "after", [&log] { log.push_back("after"); });
    finalize_and_run();
    // As for a case, teardown covers every fixture in reverse, including the one after the failure
    // that was not set up. The child gets no start line at all, while the suite's later sibling
    // runs.
    MINITEST_CHECK_EQUAL(
        join(log), string("setup ok|setup bad|teardown unused|teardown bad|teardown ok|after"));
    MINITEST_CHECK_EQUAL(env.rec.elapsed_of.at("s"), 0ul);
    MINITEST_CHECK_EQUAL(env.rec.text().find("start s/child"), string::npos);
}

MINITEST_CASE(a_setup_that_marks_the_unit_aborted_skips_the_body) {
    environment env;
    std::vector<string> log;
    ut::test_case& c = tcase(master(), "c", [&log] { log.push_back("body"); });
    // The setup returns normally and only marks the unit as aborted, so the run has to look at the
    // unit's record after setup and not rely on an exception alone. The teardown is still called.
    decorate(c, ut::fixture([] { fw::test_unit_aborted(fw::current_test_unit()); },
                            [&log] { log.push_back("teardown"); }));
    finalize_and_run();
    MINITEST_CHECK_EQUAL(join(log), string("teardown"));
}

MINITEST_CASE(a_critical_failure_stops_an_ordered_suite) {
    environment env;
    std::vector<string> log;
    ut::test_suite& s = suite(master(), "s");
    ut::test_case& a = tcase(s, "a", [] { fatal(); });
    add_fixture(a, log, "fa");
    tcase(s, "b", [&log] { log.push_back("b"); });
    tcase(master(), "later", [&log] { log.push_back("later"); });
    finalize_and_run();
    // No teardown after a critical failure, no later sibling, at any level.
    MINITEST_CHECK_EQUAL(join(log), string("setup fa"));
    // test_aborted is sent once per level as the walk unwinds: for the case, for s and for the
    // master suite. Each unit still gets its finish, and the run its test_finish, so observers see
    // balanced pairs.
    MINITEST_CHECK_EQUAL(env.rec.text(),
                         string("test_start 3 master|start Master Test Suite|start s|start s/a|"
                                "exception 220|unit_aborted s/a|test_aborted|finish s/a|"
                                "test_aborted|finish s|test_aborted|finish Master Test Suite|"
                                "test_finish"));
}

MINITEST_CASE(random_order_shuffles_each_rank_and_keeps_dependencies) {
    environment env({"--random=7"});
    std::vector<string> log;
    ut::test_suite& s = suite(master(), "s");
    char const* const names[] = {"a", "b", "c", "d", "e"};
    for (char const* n : names)
        tcase(s, n, [&log, n] { log.push_back(n); });
    // e ranks after a: the first four are shuffled together, e runs last.
    fw::get(s.children[4], ut::type_any).depends_on(&fw::get(s.children[0], ut::type_any));
    finalize_and_run();

    // Repeats the framework's shuffle instead of listing an order, because rand() gives different
    // sequences on different C libraries. For four names the loop makes three draws, with i at 4,
    // 3 and 2.
    std::vector<string> expected(names, names + 4);
    // The seed must match the option above, and the draws must line up one for one. The master
    // suite has a single child and e is alone in its rank, so neither uses up a draw.
    std::srand(7);
    for (std::size_t i = expected.size(); i >= 2; --i) {
        std::size_t const j = static_cast<std::size_t>(std::rand()) % i;
        if (j != i - 1)
            std::swap(expected[i - 1], expected[j]);
    }
    expected.push_back("e");
    MINITEST_CHECK_EQUAL(join(log), join(expected));
}

MINITEST_CASE(a_critical_failure_in_random_order_drops_the_rest_of_its_rank_only) {
    environment env({"--random=7"});
    std::vector<string> log;
    ut::test_suite& s = suite(master(), "s");
    char const* const names[] = {"a", "b", "c", "d"};
    for (char const* n : names)
        tcase(s, n, [&log, n] {
            // The name is logged before the failure, so b itself appears in the list.
            log.push_back(n);
            if (string(n) == "b")
                fatal();
        });
    ut::test_case& last = tcase(s, "last", [&log] { log.push_back("last"); });
    // The dependency moves last into a later rank, out of the shuffle and out of the part that b's
    // failure drops.
    last.depends_on(&fw::get(s.children[0], ut::type_any));
    finalize_and_run();

    std::vector<string> order(names, names + 4);
    std::srand(7);
    for (std::size_t i = order.size(); i >= 2; --i) {
        std::size_t const j = static_cast<std::size_t>(std::rand()) % i;
        if (j != i - 1)
            std::swap(order[i - 1], order[j]);
    }
    std::vector<string> expected;
    // Takes the shuffled names up to and including b; whatever the shuffle put behind b is
    // expected not to run.
    for (string const& n : order) {
        expected.push_back(n);
        if (n == "b")
            break;
    }
    expected.push_back("last");
    MINITEST_CHECK_EQUAL(join(log), join(expected));
}

MINITEST_CASE(global_fixtures_wrap_the_entry_unit_highest_address_first) {
    environment env;
    std::vector<string> log;
    struct logging_global : ut::global_fixture {
        std::vector<string>* log = nullptr;
        string name;
        void setup() override { log->push_back("setup " + name); }
        void teardown() override { log->push_back("teardown " + name); }
    };
    // Constructing the objects is enough to register them, and the array fixes their address
    // order: g1 lies higher, so it is set up first and torn down last. Log and name may be filled
    // in afterwards because setup is not called before the run.
    logging_global globals[2];
    globals[0].log = globals[1].log = &log;
    globals[0].name = "g0";
    globals[1].name = "g1";
    // The unit's own fixture sits inside the global ones: set up after them and torn down before
    // them.
    add_fixture(master(), log, "own");
    tcase(master(), "c", [&log] { log.push_back("body"); });
    finalize_and_run();
    MINITEST_CHECK_EQUAL(join(log), string("setup g1|setup g0|setup own|body|teardown own|"
                                           "teardown g0|teardown g1"));
    // The entry unit's own fixtures are as before.
    MINITEST_CHECK_EQUAL(master().fixtures.size(), 1u);
}

MINITEST_CASE(the_current_unit_follows_fixtures_and_bodies) {
    environment env;
    std::vector<string> seen;
    struct start_watch : ut::test_observer {
        std::vector<string>* seen = nullptr;
        void test_start(unsigned long, ut::unit_id) override {
            seen->push_back("start:" + fw::current_test_unit().name);
        }
        void test_finish() override { seen->push_back("finish:" + fw::current_test_unit().name); }
    } watch;
    watch.seen = &seen;
    registration keep(watch);
    ut::test_suite& s = suite(master(), "s");
    decorate(s, ut::fixture(
                    [&seen] { seen.push_back("suite setup:" + fw::current_test_unit().name); },
                    [&seen] { seen.push_back("suite teardown:" + fw::current_test_unit().name); }));
    ut::test_case& c = tcase(s, "c", [&seen] {
        seen.push_back("body:" + fw::current_test_case().name);
        MINITEST_CHECK(fw::test_in_progress());
    });
    finalize_and_run();
    // The suite's teardown sees s again and not c, so the current unit is restored when a child
    // ends. Outside the tree walk, at the start and the finish, it is the master suite.
    MINITEST_CHECK_EQUAL(join(seen), string("start:Master Test Suite|suite setup:s|body:c|"
                                            "suite teardown:s|finish:Master Test Suite"));
    MINITEST_CHECK_EQUAL(fw::current_test_case_id(), ut::invalid_unit_id);
    static_cast<void>(c);
}

MINITEST_CASE(context_entries_are_cleared_after_each_case) {
    environment env;
    std::vector<string> seen;
    // Joins the entries into one string. An empty text marks the end of the generator.
    auto list = [&seen] {
        fw::context_generator g = fw::get_context();
        string all;
        for (quill::cstring t = g.next(); !t.empty(); t = g.next())
            all += t.str() + ";";
        seen.push_back(all);
    };
    tcase(master(), "first", [&] {
        // The second argument decides whether an entry survives clear_context(-1): that call
        // removes "dropped" alone. Passing an id removes that entry even if it was kept, which
        // leaves "also kept".
        int const keep = fw::add_context(ut::lazy_ostream::instance() << "kept " << 1, true);
        fw::add_context(ut::lazy_ostream::instance() << "dropped", false);
        fw::add_context(ut::lazy_ostream::instance() << "also kept", true);
        list();
        fw::clear_context(-1);
        list();
        fw::clear_context(keep);
        list();
        // Left behind on purpose: the second case checks that even an entry meant to be kept does
        // not outlive its case.
        fw::add_context(ut::lazy_ostream::instance() << "sticky", true);
    });
    tcase(master(), "second", [&] {
        MINITEST_CHECK(fw::get_context().is_empty());
        // Ids start again from 0 in every case.
        MINITEST_CHECK_EQUAL(fw::add_context(ut::lazy_ostream::instance() << "x", false), 0);
    });
    finalize_and_run();
    MINITEST_CHECK_EQUAL(join(seen),
                         string("kept 1;dropped;also kept;|kept 1;also kept;|also kept;"));
}

MINITEST_CASE(a_failing_start_notification_skips_the_tree) {
    environment env;
    struct bad_start : ut::test_observer {
        void test_start(unsigned long, ut::unit_id) override { throw std::runtime_error("start"); }
    } bad;
    registration keep(bad);
    tcase(master(), "c");
    fw::finalize_setup_phase();
    MINITEST_CHECK_THROWS(fw::run(), fw::setup_error, setup_error_text(""));
    // The exception comes ahead of the recorder's own test_start, so the faulty observer was told
    // first and the others were still told after it. No unit has a start line, but test_finish is
    // sent all the same.
    MINITEST_CHECK_EQUAL(env.rec.text(), string("exception 205|unit_aborted Master Test Suite|"
                                                "test_start 1 master|test_finish"));
    MINITEST_CHECK(!fw::test_in_progress());
}

MINITEST_CASE(a_failure_recorded_during_the_finish_is_a_setup_error) {
    environment env;
    struct bad_finish : ut::test_observer {
        void test_finish() override { fw::assertion_result(ut::assertion_failed); }
    } bad;
    registration keep(bad);
    tcase(master(), "c");
    fw::finalize_setup_phase();
    MINITEST_CHECK_THROWS(fw::run(), fw::setup_error, setup_error_text(""));
    // The cases had already run when the failure was recorded; the error is raised after the run
    // and does not prevent it.
    MINITEST_CHECK(env.rec.text().find("finish c") != string::npos);
}

MINITEST_CASE(a_nested_run_sends_no_start_or_finish) {
    environment env;
    ut::test_suite& inner = suite(master(), "inner");
    tcase(inner, "i");
    // Disabled while the setup is finalised and switched on only afterwards, so that the subtree
    // is run from inside the body of outer.
    decorate(inner, ut::disabled());
    tcase(master(), "outer", [&inner] {
        fw::run(inner.id, true);
        // The end of the nested run must not clear the mark of the outer one, which is still going
        // on.
        MINITEST_CHECK(fw::test_in_progress());
    });
    fw::finalize_setup_phase();
    // The nested run decides the states of its own subtree, so it is enabled there.
    inner.default_state = ut::state_enabled;
    fw::get(inner.children[0], ut::type_any).default_state = ut::state_enabled;
    fw::run();
    string const text = env.rec.text();
    // The first and the last occurrence being at the same place means that the word appears no
    // more than once, so the nested run added none.
    MINITEST_CHECK_EQUAL(text.find("test_start"), text.rfind("test_start"));
    MINITEST_CHECK_EQUAL(text.find("test_finish"), text.rfind("test_finish"));
    MINITEST_CHECK(text.find("start outer|start inner|start inner/i") != string::npos);
}

// The others still hear of the start; then the unit it was told about fails
// with what it threw, and the run goes on.
MINITEST_CASE(an_observer_that_throws_fails_the_unit_and_leaves_the_framework_usable) {
    environment env;
    // The flag lets the same observer fail in the first run and stay quiet in the second, without
    // being registered again.
    struct throwing : ut::test_observer {
        bool armed = true;
        void test_unit_start(ut::test_unit const& tu) override {
            if (armed && tu.name == "c")
                throw std::logic_error("observer");
        }
    } bad;
    registration keep(bad);
    ut::test_case& c = tcase(master(), "c");
    ut::test_case& d = tcase(master(), "d");
    fw::finalize_setup_phase();
    fw::run();
    MINITEST_CHECK(!fw::test_in_progress());
    // The recorder hears the start of c before the exception is reported, so a failing observer
    // does not cut the others off from the notification.
    MINITEST_CHECK(env.rec.text().find("start c|exception 205|unit_aborted c|") != string::npos);
    MINITEST_CHECK(!env.results(c).passed());
    MINITEST_CHECK(env.results(d).passed());
    bad.armed = false;
    env.rec.reset();
    // Runs the same tree again to show that nothing lingers: the text begins with a full
    // test_start for both cases, and c, which failed before, now has a passing record.
    fw::run();
    MINITEST_CHECK(env.rec.text().rfind("test_start 2 master", 0) == 0);
    MINITEST_CHECK(env.results(c).passed());
}

MINITEST_MAIN()
