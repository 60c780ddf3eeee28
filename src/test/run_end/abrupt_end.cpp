#include "test/run_end/abrupt_end.hpp"

#include "test/framework_state.hpp"
#include "test/quiet_pass.hpp"
#include "test/run_end/fatal_faults.hpp"
#include "test/run_end/watchdog.hpp"
#include "test/utils/console.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>
#include <quill/test/unit_test_monitor.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace quill::unit_test::framework::impl {

namespace {

using clock = std::chrono::steady_clock;

// Set while std::terminate runs its handlers: the abort that follows is
// named after it. Where the monitor captures that abort the run goes on, so
// nothing is written before it.
std::atomic<bool> terminating{false};

struct open_unit {
    unit_id id;
    clock::time_point start;
};

// The units started and not finished, innermost last. Room for the whole
// depth of the tree is taken up front: keeping the record never allocates.
class run_journal : public test_observer {
public:
    void reset(std::size_t depth) {
        m_open.clear();
        m_open.reserve(depth);
        m_copy.clear();
        m_copy.reserve(depth);
        m_started = false;
    }

    void test_start(unsigned long, unit_id) override { m_started = true; }
    void test_finish() override { m_started = false; }
    void test_unit_start(test_unit const& tu) override {
        if (m_open.size() < m_open.capacity())
            m_open.push_back(open_unit{tu.id, clock::now()});
    }
    void test_unit_finish(test_unit const& tu, unsigned long) override {
        if (!m_open.empty() && m_open.back().id == tu.id)
            m_open.pop_back();
        // A terminate whose abort the monitor captured is over.
        terminating = false;
    }
    // First to hear of a start, last of a finish.
    int priority() override { return std::numeric_limits<int>::min(); }

    bool started() const noexcept { return m_started; }
    // The open units as they are now, in storage taken in advance.
    std::vector<open_unit> const& snapshot() {
        m_copy.assign(m_open.begin(), m_open.end());
        return m_copy;
    }

private:
    std::vector<open_unit> m_open;
    std::vector<open_unit> m_copy;
    std::atomic<bool> m_started{false};
};

class depth_counter : public test_tree_visitor {
public:
    bool test_suite_start(test_suite const&) override {
        if (++m_depth > max)
            max = m_depth;
        return true;
    }
    void test_suite_finish(test_suite const&) override { --m_depth; }
    void visit(test_case const&) override {
        if (m_depth + 1 > max)
            max = m_depth + 1;
    }

    std::size_t max = 0;

private:
    std::size_t m_depth = 0;
};

class time_limit_finder : public test_tree_visitor {
public:
    bool visit(test_unit const& tu) override {
        if (tu.timeout != 0)
            found = true;
        return !found;
    }
    bool found = false;
};

enum phase_t : int { idle, preparing, running, ending };

std::atomic<int> phase{idle};
unit_id run_root = invalid_unit_id;
run_journal journal;
// Never destroyed at exit: a process that ends in the middle of the run must
// not wait for a thread the platform has already stopped.
watchdog* the_watchdog = nullptr;
std::terminate_handler previous_terminate = nullptr;
std::string hang_reason;

std::uint32_t microseconds_between(clock::time_point from, clock::time_point to) noexcept {
    auto const us = std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
    return us <= 0 ? 0u : static_cast<std::uint32_t>(us);
}

void flush_everything() {
    results_reporter::get_stream().flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

// The end the run would have had if the innermost open unit had failed with
// `reason` and every unit around it had stopped there.
void write_end(execution_exception::failure_code code, char const* reason) {
    framework_state& s = framework_state::instance();
    clock::time_point const now = clock::now();
    std::vector<open_unit> const& open = journal.snapshot();

    if (!open.empty()) {
        test_unit const& innermost = get(open.back().id, type_any);
        s.current_unit = innermost.id;
        execution_exception const failure(
            code, cstring(reason),
            execution_exception::location(innermost.file, innermost.line, nullptr));
        s.notify_ascending([&failure](test_observer& to) { to.exception_caught(failure); });
        s.notify_ascending([&innermost](test_observer& to) { to.test_unit_aborted(innermost); });
        s.notify_ascending([](test_observer& to) { to.test_aborted(); });
        for (std::size_t i = open.size(); i-- > 0;) {
            test_unit const& u = get(open[i].id, type_any);
            std::uint32_t const elapsed = microseconds_between(open[i].start, now);
            s.current_unit = u.id;
            s.notify_descending(
                [&u, elapsed](test_observer& to) { to.test_unit_finish(u, elapsed); });
        }
    }

    s.current_unit = invalid_unit_id;
    s.in_progress = false;
    results_reporter::make_report(report_invalid, run_root);
    {
        current_unit_scope scope(s, run_root);
        s.notify_descending([](test_observer& to) { to.test_finish(); });
    }
    flush_everything();
}

void on_fatal_fault(char const* reason) noexcept {
    if (terminating.exchange(false))
        reason = "terminate called";
    end_run_abruptly(execution_exception::system_fatal_error, reason);
}

[[noreturn]] void on_terminate() {
    terminating = true;
    if (previous_terminate)
        previous_terminate();
    std::abort();
}

// A case that calls std::exit ends the process here; whatever code it asked
// for, the run failed.
void on_exit() {
    if (end_run_abruptly(execution_exception::system_fatal_error, "exit called"))
        std::_Exit(abrupt_end_exit_code());
}

void on_hang(unit_id tc, clock::duration elapsed, std::uint32_t limit, std::uint32_t grace) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  " hung: still running after %.3f s, beyond its time limit of %.3f s and a grace "
                  "period of %.3f s; the run is stopped",
                  std::chrono::duration<double>(elapsed).count(), limit / 1e6, grace / 1e6);
    try {
        hang_reason = "test case \"" + get(tc, type_any).full_name() + "\"" + numbers;
    } catch (...) {
        hang_reason = numbers + 1;
    }
    if (end_run_abruptly(execution_exception::execution_timeout, hang_reason.c_str()))
        std::_Exit(abrupt_end_exit_code());
    // Something else is ending the run already.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

[[noreturn]] void wait_for_the_end() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace

bool end_run_abruptly(execution_exception::failure_code code, char const* reason) noexcept {
    if (!journal.started())
        return false;
    int expected = running;
    if (!phase.compare_exchange_strong(expected, ending))
        return false;
    try {
        write_end(code, reason);
    } catch (...) {
        // What could be written is.
    }
    return true;
}

int abrupt_end_exit_code() noexcept {
    try {
        if (!runtime_config::get<bool>(runtime_config::qtrt_result_code))
            return 0;
        int const code = results_collector_t::instance().results(run_root).result_code();
        return code != 0 ? code : code_exception_failure;
    } catch (...) {
        return code_exception_failure;
    }
}

run_end_guard::run_end_guard(unit_id root) {
    int expected = idle;
    if (!phase.compare_exchange_strong(expected, preparing))
        return;
    m_active = true;
    run_root = root;

    depth_counter depth;
    traverse_test_tree(root, depth, true);
    journal.reset(depth.max + 1);
    ::quill::unit_test::impl::register_library_observer(journal);

    // std::exit destroys the objects made after the hook was registered
    // before it calls the hook: what writing the end needs is made first.
    static_cast<void>(results_collector_t::instance().results(root));
    static_cast<void>(unit_test_monitor_t::instance());
    static_cast<void>(console::platform_device());
    static bool const exit_hook = std::atexit(&on_exit) == 0;
    static_cast<void>(exit_hook);
    previous_terminate = std::set_terminate(&on_terminate);
    fatal_faults::install(&on_fatal_fault);

    time_limit_finder limits;
    traverse_test_tree(root, limits, false);
    if (limits.found)
        the_watchdog = new watchdog(&on_hang);

    phase = running;
}

void run_end_guard::closing() noexcept {
    if (!m_active)
        return;
    int expected = running;
    if (phase.compare_exchange_strong(expected, preparing) || expected == preparing)
        return;
    // Another thread is ending the run and then the process.
    wait_for_the_end();
}

run_end_guard::~run_end_guard() {
    if (!m_active)
        return;
    closing();
    delete the_watchdog;
    the_watchdog = nullptr;
    fatal_faults::remove();
    std::set_terminate(previous_terminate);
    deregister_observer(journal);
    phase = idle;
}

hang_watch::hang_watch(unit_id tc, std::uint32_t limit_microseconds) {
    if (limit_microseconds == 0 || !the_watchdog || phase != running)
        return;
    the_watchdog->arm(tc, limit_microseconds);
    m_armed = true;
}

hang_watch::~hang_watch() {
    if (m_armed && the_watchdog)
        the_watchdog->disarm();
}

} // namespace quill::unit_test::framework::impl
