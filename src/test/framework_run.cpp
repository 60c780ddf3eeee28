// The run: start notifications, global fixtures, optional random order, the
// depth-first execution of the tree with fixtures and time budgets, the
// report and the finish notifications.
#include "test/framework_state.hpp"
#include "test/isolation/child_journal.hpp"
#include "test/isolation/child_request.hpp"
#include "test/isolation/isolated_runner.hpp"
#include "test/run_end/abrupt_end.hpp"
#include "test/run_end/test_runner_protocol.hpp"
#include "test/tools/last_check.hpp"
#include "test/tree/subcase_tracker.hpp"

#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/tree/global_fixture.hpp>
#include <quill/test/tree/test_unit_filter.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>
#include <quill/test/unit_test_monitor.hpp>
#include <quill/test/unit_test_parameters.hpp>
#include <quill/test/utils/lazy_ostream.hpp>

#include <quill/test/tools/assertion_result.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quill::unit_test::framework {
namespace impl {
namespace {

using error_level = unit_test_monitor_t::error_level;

// A budget of 0 means no limit, so a budget with nothing left needs a value of its own.
constexpr std::uint32_t budget_spent = 0xFFFFFFFFu;

// Lets a global fixture stand among the fixtures of a test unit, so that it runs under the same
// monitoring. It does not own the fixture, which has to outlive the run.
class global_fixture_handle : public test_unit_fixture {
public:
    explicit global_fixture_handle(global_fixture* f) noexcept : m_fixture(f) {}
    void setup() override { m_fixture->setup(); }
    void teardown() override { m_fixture->teardown(); }

private:
    global_fixture* m_fixture;
};

// Wall time since construction.
class unit_timer {
public:
    // Counts whole microseconds, so 1999 ns give 1. The steady clock is not moved by changes to
    // the system time.
    std::uint32_t elapsed_microseconds() const noexcept {
        auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now() - m_start)
                            .count();
        return static_cast<std::uint32_t>(ns / 1000);
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// 0 keeps the declared order, 1 asks for a seed made from the time, and other values are used as
// the seed itself.
unsigned random_seed_parameter() {
    return runtime_config::get<unsigned>(runtime_config::qtrt_random_seed);
}

// The order in which an isolated run's walk takes the children of each suite
// (shuffled once, up front, when the order is random), and the cases it may
// reach in that order.
struct run_plan {
    std::unordered_map<unit_id, std::vector<unit_id>> order;
    std::vector<isolation::planned_case> cases;
};

void shuffle_ranks(std::vector<unit_id>& children, test_suite const& ts) {
    auto it = ts.execution_order.begin();
    while (it != ts.execution_order.end()) {
        std::uint32_t const rank = it->first;
        std::size_t const first = children.size();
        for (; it != ts.execution_order.end() && it->first == rank; ++it)
            children.push_back(it->second);
        std::size_t const n = children.size() - first;
        for (std::size_t i = n; i >= 2; --i) {
            std::size_t const j = static_cast<std::size_t>(std::rand()) % i;
            if (j != i - 1)
                std::swap(children[first + i - 1], children[first + j]);
        }
    }
}

// Takes the shuffles in the order the in-process walk would, so that a seed
// gives the same order either way.
void plan_unit(run_plan& plan, test_unit const& u, bool shuffled, bool free_ahead) {
    if (!u.is_enabled())
        return;
    free_ahead = free_ahead && u.dependencies.empty();
    if (u.type == type_case) {
        plan.cases.push_back({u.id, free_ahead});
        return;
    }
    test_suite const& ts = static_cast<test_suite const&>(u);
    std::vector<unit_id>& children = plan.order[ts.id];
    if (shuffled) {
        shuffle_ranks(children, ts);
    } else {
        for (auto const& [rank, child] : ts.execution_order)
            children.push_back(child);
    }
    std::vector<unit_id> const walk = children;
    for (unit_id child : walk)
        plan_unit(plan, get(child, type_any), shuffled, free_ahead);
}

class run_loop {
public:
    explicit run_loop(framework_state& s, run_plan const* plan = nullptr,
                      isolation::isolated_runner* runner = nullptr)
        : m_state(s), m_monitor(unit_test_monitor_t::instance()), m_plan(plan), m_runner(runner) {}

    // A child's share of an isolated run: the cases given, in that order,
    // each inside the suites above it, whose fixtures are set up once for
    // consecutive cases that share them. The parent decided that they run
    // (filters, dependencies, preconditions, time budgets).
    void execute_in_order(std::vector<unit_id> const& cases) {
        m_child = true;
        struct open_suite {
            unit_id id;
            bool entered; // its start told and its fixtures set up
        };
        std::vector<open_suite> open;           // outermost first
        unit_id failed_suite = invalid_unit_id; // whose fixtures failed here, if open
        for (unit_id id : cases) {
            test_unit const* tu = m_state.registry.find(id);
            if (tu == nullptr || tu->type != type_case) {
                note_not_run(id, "the isolated process has no such test case");
                continue;
            }
            std::vector<unit_id> path;
            for (unit_id p = tu->parent_id; p != invalid_unit_id; p = get(p, type_any).parent_id)
                path.insert(path.begin(), p);
            std::size_t common = 0;
            while (common < open.size() && common < path.size() && open[common].id == path[common])
                ++common;
            while (open.size() > common) {
                if (open.back().entered)
                    leave_suite(open.back().id);
                if (open.back().id == failed_suite)
                    failed_suite = invalid_unit_id;
                open.pop_back();
            }
            for (std::size_t i = common; i < path.size(); ++i) {
                bool const enter = failed_suite == invalid_unit_id;
                open.push_back({path[i], enter});
                if (enter && !enter_suite(path[i]))
                    failed_suite = path[i];
            }
            if (failed_suite != invalid_unit_id) {
                note_not_run(id, "a fixture of test suite \"" +
                                     get(failed_suite, type_any).full_name() +
                                     "\" failed in the isolated process");
                continue;
            }
            if (critical(execute_unit(id, 0)))
                break;
        }
        while (!open.empty()) {
            if (open.back().entered)
                leave_suite(open.back().id);
            open.pop_back();
        }
    }

    error_level execute_unit(unit_id id, std::uint32_t budget) {
        test_unit const& u = get(id, type_any);
        // Checks made in the notifications and preconditions of u count
        // against u.
        current_unit_scope const unit_scope(m_state, u.id);

        if (m_child)
            return execute_started(u, u.timeout * 1000000u);
        if (!u.is_enabled()) {
            m_state.notify_ascending(
                [&u](test_observer& to) { to.test_unit_skipped(u, "disabled"); });
            return unit_test_monitor_t::run_ok;
        }
        if (budget == budget_spent) {
            m_state.notify_ascending([&u](test_observer& to) {
                to.test_unit_skipped(u, "timeout for the test unit is exceeded");
            });
            return unit_test_monitor_t::run_timeout;
        }

        // The unit's own limit, taken in 32 bits, applies when it is tighter.
        std::uint32_t const own = u.timeout * 1000000u;
        std::uint32_t limit = budget == 0 ? own : budget;
        if (budget != 0 && u.timeout != 0 && own < limit)
            limit = own;

        test_tools::assertion_result const ready = u.check_preconditions();
        if (!ready) {
            m_state.notify_ascending(
                [&u, &ready](test_observer& to) { to.test_unit_skipped(u, ready.message()); });
            note_skipped_for_ctest(u, ready.message());
            return unit_test_monitor_t::run_ok;
        }
        return execute_started(u, limit);
    }

private:
    error_level execute_started(test_unit const& u, std::uint32_t limit) {
        m_state.unit_starting = u.id;
        m_state.notify_ascending([&u](test_observer& to) { to.test_unit_start(u); });
        m_state.unit_starting = invalid_unit_id;
        test_tools::tt_detail::forget_case_state();

        m_state.death_checks_seen = 0;
        std::uint32_t elapsed = 0;
        error_level result;
        if (u.type == type_suite)
            result = run_suite(static_cast<test_suite const&>(u), limit, elapsed);
        else if (m_runner)
            result = m_runner->run_case(static_cast<test_case const&>(u), elapsed);
        else if (!m_child && isolated_by_decorator(u))
            result = own_runner().run_case(static_cast<test_case const&>(u), elapsed);
        else
            result = run_case(static_cast<test_case const&>(u), limit, elapsed);

        m_state.notify_descending(
            [&u, elapsed](test_observer& to) { to.test_unit_finish(u, elapsed); });
        return result;
    }

    bool enter_suite(unit_id id) {
        test_suite const& ts = static_cast<test_suite const&>(get(id, type_suite));
        current_unit_scope const scope(m_state, id);
        m_state.notify_ascending([&ts](test_observer& to) { to.test_unit_start(ts); });
        return setup_fixtures(ts, 0, ts.fixtures.size()) == unit_test_monitor_t::run_ok;
    }

    void leave_suite(unit_id id) {
        test_suite const& ts = static_cast<test_suite const&>(get(id, type_suite));
        current_unit_scope const scope(m_state, id);
        teardown_fixtures(ts, 0, ts.fixtures.size(), unit_test_monitor_t::run_ok);
        m_state.notify_descending([&ts](test_observer& to) { to.test_unit_finish(ts, 0); });
    }

    static bool isolated_by_decorator(test_unit const& u) {
        for (test_unit const* p = &u;; p = &get(p->parent_id, type_suite)) {
            if (p->isolated)
                return true;
            if (p->parent_id == invalid_unit_id)
                return false;
        }
    }

    // For the cases a decorator isolates in a run that is not: each in a
    // child of its own, when the walk reaches it.
    isolation::isolated_runner& own_runner() {
        if (!m_own_runner)
            m_own_runner = std::make_unique<isolation::isolated_runner>(
                isolation::run_settings{}, std::vector<isolation::planned_case>{});
        return *m_own_runner;
    }

    static void note_not_run(unit_id id, std::string const& why) {
        isolation::note_case_not_run(id, why);
    }

    static bool critical(error_level e) noexcept {
        return unit_test_monitor_t::is_critical_error(e);
    }

    error_level run_suite(test_suite const& ts, std::uint32_t limit, std::uint32_t& elapsed) {
        error_level result = setup_fixtures(ts, 0, ts.fixtures.size());
        if (result == unit_test_monitor_t::run_ok)
            result = run_children(ts, limit, elapsed);
        return finish_fixtures(ts, 0, ts.fixtures.size(), result);
    }

    // The case's body with its fixtures, once per path of its subcases, each
    // execution within what is left of the limit. The global fixtures of a
    // run whose entry is this case are set up once around them all.
    error_level run_case(test_case const& tc, std::uint32_t limit, std::uint32_t& elapsed) {
        std::size_t const all = tc.fixtures.size();
        std::size_t global = 0;
        while (global < all && dynamic_cast<global_fixture_handle*>(tc.fixtures[global].get()))
            ++global;
        error_level result = setup_fixtures(tc, 0, global);
        if (result != unit_test_monitor_t::run_ok)
            return finish_fixtures(tc, 0, global, result);

        unit_test::impl::subcases_begin_case();
        struct case_end {
            ~case_end() { unit_test::impl::subcases_end_case(); }
        } const on_exit;
        bool again = true;
        while (again) {
            std::uint32_t remaining = limit;
            if (limit != 0 && limit != budget_spent) {
                if (elapsed >= limit) {
                    m_state.notify_ascending(
                        [&tc](test_observer& to) { to.test_unit_timed_out(tc); });
                    result = std::min(result, unit_test_monitor_t::run_timeout);
                    break;
                }
                remaining = limit - elapsed;
            }
            // Each execution starts from the top: no checkpoint or context of
            // an earlier path is left to name.
            test_tools::tt_detail::forget_case_state();
            unit_test::impl::subcases_begin_execution();
            error_level once = setup_fixtures(tc, global, all);
            bool const set_up = once == unit_test_monitor_t::run_ok;
            if (set_up) {
                std::uint32_t used = 0;
                once = run_body(tc, remaining, used);
                elapsed += used;
            }
            again = unit_test::impl::subcases_end_execution();
            once = finish_fixtures(tc, global, all, once);
            result = std::min(result, once);
            if (critical(once))
                return result;
            // A failed set-up or a spent limit would fail every other path alike.
            if (!set_up || once == unit_test_monitor_t::run_timeout)
                again = false;
        }
        return finish_fixtures(tc, 0, global, result);
    }

    // Fixtures [from, to) torn down after their unit ran with `result`; a
    // critical failure leaves them and aborts the test.
    error_level finish_fixtures(test_unit const& u, std::size_t from, std::size_t to,
                                error_level result) {
        if (!critical(result))
            result = teardown_fixtures(u, from, to, result);
        if (critical(result))
            m_state.notify_ascending([](test_observer& to) { to.test_aborted(); });
        return result;
    }

    error_level setup_fixtures(test_unit const& u, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            test_unit_fixture* f = u.fixtures[i].get();
            error_level level;
            {
                current_unit_scope scope(m_state, u.id);
                level = m_monitor.execute_and_translate([f] { f->setup(); }, 0);
            }
            if (level != unit_test_monitor_t::run_ok)
                return level;
            if (results_collector_t::instance().results(u.id).aborted())
                return unit_test_monitor_t::run_aborted;
        }
        return unit_test_monitor_t::run_ok;
    }

    // Every fixture is torn down, also those whose setup did not run.
    error_level teardown_fixtures(test_unit const& u, std::size_t from, std::size_t to,
                                  error_level result) {
        for (std::size_t i = to; i-- > from;) {
            test_unit_fixture* f = u.fixtures[i].get();
            {
                current_unit_scope scope(m_state, u.id);
                result =
                    std::min(result, m_monitor.execute_and_translate([f] { f->teardown(); }, 0));
            }
            if (critical(result))
                break;
        }
        return result;
    }

    error_level run_body(test_case const& tc, std::uint32_t limit, std::uint32_t& elapsed) {
        m_state.next_context_id = 0;
        error_level result;
        {
            current_unit_scope scope(m_state, tc.id);
            unit_timer timer;
            {
                hang_watch const watch(tc.id, limit);
                result = m_monitor.execute_and_translate(tc.body, limit);
            }
            // A body that ran took some time: 0 says that it did not run,
            // also to the formatters.
            elapsed = std::max<std::uint32_t>(1, timer.elapsed_microseconds());
            m_state.contexts.clear();
        }
        return result;
    }

    error_level run_children(test_suite const& ts, std::uint32_t limit, std::uint32_t& elapsed) {
        error_level result = unit_test_monitor_t::run_ok;
        unit_timer timer;

        // Runs one child within what is left of the suite's budget; false when
        // the child failed critically.
        auto run_child = [&](unit_id child) {
            std::uint32_t remaining = limit;
            if (limit != 0 && limit != budget_spent) {
                std::uint32_t const used = timer.elapsed_microseconds();
                remaining = limit > used ? limit - used : budget_spent;
            }
            error_level const r = execute_unit(child, remaining);
            result = std::min(result, r);
            if (critical(r))
                return false;
            elapsed = timer.elapsed_microseconds();
            if (limit != 0 && limit < elapsed) {
                m_state.notify_ascending([&ts](test_observer& to) { to.test_unit_timed_out(ts); });
                result = std::min(result, unit_test_monitor_t::run_timeout);
                limit = budget_spent;
            }
            return true;
        };

        if (m_plan != nullptr) {
            auto const planned = m_plan->order.find(ts.id);
            if (planned != m_plan->order.end()) {
                for (unit_id child : planned->second)
                    if (!run_child(child))
                        break;
                return result;
            }
        }
        if (random_seed_parameter() == 0) {
            for (auto const& [rank, child] : ts.execution_order)
                if (!run_child(child))
                    break;
            return result;
        }

        // One rank at a time, each shuffled by itself; a critical failure
        // drops the rest of its rank only.
        std::vector<unit_id> group;
        auto it = ts.execution_order.begin();
        while (it != ts.execution_order.end()) {
            std::uint32_t const rank = it->first;
            group.clear();
            for (; it != ts.execution_order.end() && it->first == rank; ++it)
                group.push_back(it->second);
            for (std::size_t i = group.size(); i >= 2; --i) {
                std::size_t const j = static_cast<std::size_t>(std::rand()) % i;
                if (j != i - 1)
                    std::swap(group[i - 1], group[j]);
            }
            for (unit_id child : group)
                if (!run_child(child))
                    break;
        }
        return result;
    }

    framework_state& m_state;
    unit_test_monitor_t& m_monitor;
    run_plan const* m_plan;
    isolation::isolated_runner* m_runner;
    std::unique_ptr<isolation::isolated_runner> m_own_runner;
    bool m_child = false;
};

// Registered for the run's start and finish notifications only; never left
// registered once the run is over, whichever way it ends.
class init_observer_registration {
public:
    explicit init_observer_registration(framework_init_observer_t& o) : m_observer(o) {}
    ~init_observer_registration() { deregister_observer(m_observer); }
    void enable() { framework::register_observer(m_observer); }
    void disable() { deregister_observer(m_observer); }

    init_observer_registration(init_observer_registration const&) = delete;
    init_observer_registration& operator=(init_observer_registration const&) = delete;

private:
    framework_init_observer_t& m_observer;
};

// Puts the entry unit's fixtures back, whichever way the run ends.
class fixtures_restore {
public:
    // Copies the whole vector before run() puts the global fixtures in front of it.
    explicit fixtures_restore(test_unit& tu) : m_unit(tu), m_saved(tu.fixtures) {}
    ~fixtures_restore() { m_unit.fixtures = std::move(m_saved); }

    fixtures_restore(fixtures_restore const&) = delete;
    fixtures_restore& operator=(fixtures_restore const&) = delete;

private:
    test_unit& m_unit;
    std::vector<fixture_ptr> m_saved;
};

// Keeps the value from before the run, so that a run started inside a test leaves the outer one
// marked as in progress. saved() also tells run() whether it is such a nested run.
class in_progress_restore {
public:
    explicit in_progress_restore(framework_state& s) : m_state(s), m_saved(s.in_progress) {}
    ~in_progress_restore() { m_state.in_progress = m_saved; }
    bool saved() const noexcept { return m_saved; }

    in_progress_restore(in_progress_restore const&) = delete;
    in_progress_restore& operator=(in_progress_restore const&) = delete;

private:
    framework_state& m_state;
    bool m_saved;
};

} // namespace
} // namespace impl

void run(unit_id id, bool continue_test) {
    using namespace impl;
    framework_state& s = framework_state::instance();

    if (id == invalid_unit_id)
        id = master_test_suite().id;

    // A child of an isolated run or of a death check runs the cases its
    // parent names, once; an outermost run of the whole tree may run isolated.
    isolation::child_request const* const child = s.in_progress ? nullptr : isolation::this_child();
    std::optional<isolation::run_settings> const isolated =
        child != nullptr || s.in_progress || id != master_test_suite().id
            ? std::nullopt
            : isolation::settings_from_environment();

    setup_for_execution(get(id, type_any));
    test_case_counter counter(false);
    traverse_test_tree(id, counter, false);
    // Once per process: later runs see the tree of the shard.
    static bool shard_selected = false;
    static bool sharded = false;
    bool const whole_tree = !shard_selected;
    if (!shard_selected) {
        shard_selected = true;
        sharded = select_shard(get(id, type_any));
    }
    // Nothing to run in the whole tree fails every shard alike; a shard left
    // without cases of a tree that has some passes.
    bool const nothing_to_run = counter.count == 0 && (whole_tree || !sharded);
    if (sharded && whole_tree) {
        counter = test_case_counter(false);
        traverse_test_tree(id, counter, false);
    }
    if (nothing_to_run && child == nullptr) {
        bool const filtered =
            !runtime_config::get<std::vector<std::string>>(runtime_config::qtrt_run_filters)
                 .empty();
        throw setup_error(filtered ? "no test cases matching filter or all test cases were disabled"
                                   : "test tree is empty");
    }

    premature_exit_marker const premature_exit(!s.in_progress);
    // Every handler the run installs, in the order that lets each hear of
    // what the one before leaves to the platform.
    run_end_guard run_end(id, {runtime_config::get<bool>(runtime_config::qtrt_catch_sys_errors) ||
                                   runtime_config::get<bool>(runtime_config::qtrt_detect_fp_except),
                               runtime_config::get<bool>(runtime_config::qtrt_use_alt_stack)});
    in_progress_restore was(s);
    bool const call_start_finish = !(was.saved() && continue_test);
    framework_init_observer_t init_observer;
    init_observer_registration registration(init_observer);
    registration.enable();
    bool init_ok = true;
    std::string setup_message;

    if (call_start_finish) {
        s.in_progress = false;
        unit_test_monitor_t& monitor = unit_test_monitor_t::instance();
        s.notify_ascending([&](test_observer& to) {
            current_unit_scope scope(s, id);
            try {
                unit_test_monitor_t::error_level const level = monitor.execute_and_translate(
                    [&to, &counter, id] { to.test_start(counter.count, id); }, 0);
                if (init_ok) {
                    if (level != unit_test_monitor_t::run_ok || init_observer.has_failed())
                        init_ok = false;
                }
            } catch (execution_exception const& ex) {
                if (init_ok) {
                    init_ok = false;
                    setup_message.assign(ex.message().begin(), ex.message().end());
                }
            }
        });
    }

    registration.disable();

    if (init_ok) {
        test_unit& entry = get(id, type_any);
        fixtures_restore restore(entry);
        for (global_fixture* f : s.global_fixtures)
            entry.fixtures.insert(entry.fixtures.begin(), make_counted<global_fixture_handle>(f));

        s.in_progress = true;

        unsigned seed = random_seed_parameter();
        if (seed != 0) {
            if (seed == 1)
                seed = static_cast<unsigned>(std::rand()) ^
                       static_cast<unsigned>(static_cast<std::uint32_t>(std::time(nullptr)));
            log_framework_message(lazy_ostream::instance()
                                  << "Test cases order is shuffled using seed: " << seed);
            std::srand(seed);
        }

        if (child != nullptr) {
            run_loop(s).execute_in_order(child->cases);
            isolation::flush_child_journal();
            if (child->for_death_check())
                isolation::end_death_check_process(isolation::record::statement_not_reached, {});
        } else if (isolated) {
            run_plan plan;
            plan_unit(plan, get(id, type_any), seed != 0, true);
            isolation::isolated_runner runner(*isolated, plan.cases);
            run_loop(s, &plan, &runner).execute_unit(id, 0);
        } else {
            run_loop(s).execute_unit(id, 0);
        }
    }

    run_end.closing();
    s.in_progress = false;
    if (child == nullptr)
        results_reporter::make_report(report_invalid, id);

    registration.enable();
    init_observer.clear();

    if (call_start_finish) {
        s.in_progress = false;
        s.notify_descending([&](test_observer& to) {
            current_unit_scope scope(s, id);
            to.test_finish();
        });
    }

    s.in_progress = was.saved();

    if (!init_ok || init_observer.has_failed())
        throw setup_error(setup_message);
}

// tu must not be null. A unit that was never registered carries invalid_unit_id, which runs the
// master suite.
void run(test_unit const* tu, bool continue_test) {
    run(tu->id, continue_test);
}

} // namespace quill::unit_test::framework
