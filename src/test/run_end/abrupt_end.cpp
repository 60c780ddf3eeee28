#include "test/run_end/abrupt_end.hpp"

#include "execution_monitor/failure_report.hpp"
#include "test/framework_state.hpp"
#include "test/isolation/child_journal.hpp"
#include "test/isolation/isolated_runner.hpp"
#include "test/log/log_dispatch.hpp"
#include "test/run_end/fatal_faults.hpp"
#include "test/run_end/watchdog.hpp"
#include "test/utils/console.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/tree/traverse.hpp>
#include <quill/test/tree/visitor.hpp>
#include <quill/test/unit_test_log.hpp>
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
#include <thread>
#include <typeinfo>
#include <vector>

namespace quill::unit_test::framework::impl {

namespace {

using clock = std::chrono::steady_clock;

// Set while std::terminate runs its handlers: the abort that follows is
// named after it. Where the monitor captures that abort the run goes on, so
// nothing is written before it.
std::atomic<bool> terminating{false};

bool ending_now() noexcept;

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
        if (ending_now())
            return;
        if (m_open.size() < m_open.capacity())
            m_open.push_back(open_unit{tu.id, clock::now()});
    }
    void test_unit_finish(test_unit const& tu, unsigned long) override {
        if (ending_now())
            return;
        if (!m_open.empty() && m_open.back().id == tu.id)
            m_open.pop_back();
        // A terminate whose abort the monitor captured is over.
        terminating = false;
    }
    // First to hear of a start, last of a finish.
    int priority() override { return std::numeric_limits<int>::min(); }
    bool wants_passing_assertions() override { return false; }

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

bool ending_now() noexcept {
    return phase.load() == ending;
}

// How long a dying thread waits for the documents before it goes on dying
// regardless: writing them must not turn a crash into a hang.
constexpr int writing_allowance_ms = 10000;
unit_id run_root = invalid_unit_id;
run_journal journal;
// Never destroyed at exit: a process that ends in the middle of the run must
// not wait for a thread the platform has already stopped.
watchdog* the_watchdog = nullptr;
std::terminate_handler previous_terminate = nullptr;
std::string hang_reason;

// The thread that writes the end for a thread dying in a signal handler or an
// exception filter: that thread may hold the heap's lock, or have no stack
// left, so it only wakes this one and waits. Started with the run, before
// any fault, with its own stack (and, where the allocator keeps one per
// thread, its own arena).
class end_writer {
public:
    end_writer() : m_thread([this] { work(); }) {}
    ~end_writer() {
        m_stop = true;
        m_wake.post();
        m_thread.join();
    }
    end_writer(end_writer const&) = delete;
    end_writer& operator=(end_writer const&) = delete;

    // From the dying thread: asks for the end once, then waits for it.
    void request(char const* reason) noexcept {
        if (!m_requested.exchange(true)) {
            m_reason = reason;
            m_wake.post();
        }
    }

private:
    void work() {
        // The allocator's per-thread state is made now, not while dying.
        delete new std::string(64, ' ');
        for (;;) {
            m_wake.wait();
            if (m_stop)
                return;
            if (m_requested)
                end_run_abruptly(execution_exception::system_fatal_error, m_reason.load());
        }
    }

    fatal_faults::wakeup m_wake;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_requested{false};
    std::atomic<char const*> m_reason{nullptr};
    std::thread m_thread;
};

end_writer* the_end_writer = nullptr;
// Set on the thread that writes the end (the end writer, the watchdog, the
// exiting thread). Initial-exec: read in signal handlers.
thread_local bool writing_the_end_here __attribute__((tls_model("initial-exec"))) = false;
// The end is written (or given up), whichever way it was asked for.
std::atomic<bool> end_written{false};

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

// The observer that was being notified on the thread that faulted: it is
// told nothing more.
std::atomic<test_observer*> faulty_observer{nullptr};

// The observers after `faulty` had not heard that `u` started when it
// faulted: they hear it now, so that what they write of u is whole.
void finish_start_notification(framework_state& s, test_observer* faulty, test_unit const& u) {
    bool after = false;
    for (observer_list::entry const& e : s.observers.entries()) {
        if (after)
            e.observer->test_unit_start(u);
        after = after || e.observer == faulty;
    }
}

// The end the run would have had if the innermost open unit had failed with
// `reason` and every unit around it had stopped there.
void write_end(execution_exception::failure_code code, char const* reason) {
    framework_state& s = framework_state::instance();
    clock::time_point const now = clock::now();
    std::vector<open_unit> const& open = journal.snapshot();
    test_observer* const faulty = faulty_observer.load();
    auto const tell = [faulty](auto const& event) {
        return [faulty, &event](test_observer& to) {
            if (&to != faulty)
                event(to);
        };
    };

    if (!open.empty()) {
        test_unit const& innermost = get(open.back().id, type_any);
        s.current_unit = innermost.id;
        if (faulty != nullptr) {
            std::cerr << "Quill.Test: observer " << ::quill::detail::type_name(typeid(*faulty))
                      << " failed: " << reason << " (told about \"" << innermost.full_name()
                      << "\")" << std::endl;
            if (s.unit_starting == innermost.id)
                finish_start_notification(s, faulty, innermost);
        }
        execution_exception const failure(
            code, cstring(reason),
            execution_exception::location(innermost.file, innermost.line, nullptr));
        s.notify_ascending(tell([&failure](test_observer& to) { to.exception_caught(failure); }));
        s.notify_ascending(
            tell([&innermost](test_observer& to) { to.test_unit_aborted(innermost); }));
        s.notify_ascending(tell([](test_observer& to) { to.test_aborted(); }));
        for (std::size_t i = open.size(); i-- > 0;) {
            test_unit const& u = get(open[i].id, type_any);
            std::uint32_t const elapsed = microseconds_between(open[i].start, now);
            s.current_unit = u.id;
            s.notify_descending(
                tell([&u, elapsed](test_observer& to) { to.test_unit_finish(u, elapsed); }));
        }
    }

    s.current_unit = invalid_unit_id;
    s.in_progress = false;
    results_reporter::make_report(report_invalid, run_root);
    {
        current_unit_scope scope(s, run_root);
        s.notify_descending(tell([](test_observer& to) { to.test_finish(); }));
    }
    flush_everything();
}

// On the dying thread, in a signal handler or an exception filter: only
// async-signal-safe work here (see end_writer).
void on_fatal_fault(char const* reason) noexcept {
    if (terminating.exchange(false))
        reason = "terminate called";
    if (writing_the_end_here || !journal.started())
        return; // a fault while writing the end: what is written stays
    int const now = phase.load();
    if (now != running && now != ending)
        return;
    log_dispatch::abandon_calls_of_this_thread();
    // The log stays: it closes the documents (and a formatter that faults is
    // not the log's to leave out).
    test_observer* const notified = observer_notified;
    if (notified != nullptr && notified != &unit_test_log_t::instance())
        faulty_observer = notified;
    if (the_end_writer == nullptr) {
        end_run_abruptly(execution_exception::system_fatal_error, reason);
        return;
    }
    if (now == running)
        the_end_writer->request(reason);
    // Short pauses first: a small end (a child's last words) is written in
    // well under a millisecond, and a death check waits for each one.
    for (int waited = 0; !end_written.load() && waited < 200; ++waited)
        fatal_faults::pause_briefly(50);
    for (int waited = 10; !end_written.load() && waited < writing_allowance_ms; ++waited)
        fatal_faults::pause_briefly();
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
    // A child's exit goes on with the code asked for: its parent reads it.
    if (end_run_abruptly(execution_exception::system_fatal_error, "exit called") &&
        !isolation::is_child())
        std::_Exit(abrupt_end_exit_code());
}

void on_hang(unit_id tc, clock::duration elapsed, std::uint32_t limit, std::uint32_t grace) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  " hung: still running after %.3f s, beyond its time limit of %.3f s and a grace "
                  "period of %.3f s; %s",
                  std::chrono::duration<double>(elapsed).count(), limit / 1e6, grace / 1e6,
                  isolation::is_child() ? "its process is stopped" : "the run is stopped");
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
    writing_the_end_here = true;
    log_dispatch::close_gate();
    try {
        // A child's documents are its parent's to write; a parent's children
        // end with it.
        if (!isolation::child_last_words(code, reason)) {
            isolation::kill_children();
            write_end(code, reason);
        }
    } catch (...) {
        // What could be written is.
    }
    end_written = true;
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

run_end_guard::run_end_guard(unit_id root, monitor_settings monitor) {
    start(root);
    m_monitor_handlers.emplace(monitor.handlers, monitor.handler_stack);
}

void run_end_guard::start(unit_id root) {
    int expected = idle;
    if (!phase.compare_exchange_strong(expected, preparing))
        return;
    m_active = true;
    run_root = root;

    depth_counter depth;
    traverse_test_tree(root, depth, true);
    journal.reset(depth.max + 1);
    register_observer(journal);

    // std::exit destroys the objects made after the hook was registered
    // before it calls the hook: what writing the end needs is made first.
    static_cast<void>(results_collector_t::instance().results(root));
    static_cast<void>(unit_test_monitor_t::instance());
    static_cast<void>(console::platform_device());
    static bool const exit_hook = std::atexit(&on_exit) == 0;
    static_cast<void>(exit_hook);
    previous_terminate = std::set_terminate(&on_terminate);
    fatal_faults::install(&on_fatal_fault);

    // Before the run's own threads start.
    fatal_faults::prepare_serialize_threads();
    time_limit_finder limits;
    traverse_test_tree(root, limits, false);
    if (limits.found)
        the_watchdog = new watchdog(&on_hang);
    end_written = false;
    faulty_observer = nullptr;
    try {
        the_end_writer = new end_writer;
    } catch (...) {
        // The dying thread writes the end itself.
    }

    phase = running;
}

void run_end_guard::closing() noexcept {
    if (!m_active)
        return;
    int expected = running;
    if (phase.compare_exchange_strong(expected, preparing) || expected == preparing) {
        log_dispatch::close_gate();
        return;
    }
    // Another thread is ending the run and then the process.
    wait_for_the_end();
}

run_end_guard::~run_end_guard() {
    m_monitor_handlers.reset();
    if (!m_active)
        return;
    closing();
    delete the_watchdog;
    the_watchdog = nullptr;
    delete the_end_writer;
    the_end_writer = nullptr;
    log_dispatch::reopen_gate();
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
