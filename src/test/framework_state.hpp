// The framework's process-wide state: the unit registry, the suite stack, the
// observers, the context entries, the global fixtures and the sinks.
#ifndef QUILL_SRC_TEST_FRAMEWORK_STATE_HPP
#define QUILL_SRC_TEST_FRAMEWORK_STATE_HPP

#include <quill/test/execution_monitor.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/global_fixture.hpp>
#include <quill/test/tree/observer.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_parameters.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace quill::unit_test {
class lazy_ostream;
}

namespace quill::unit_test::framework::impl {

// A log entry of the framework itself, at message level.
void log_framework_message(lazy_ostream const& text);

// Registers the progress display when the parameters ask for it.
void start_progress_monitor();
// The log dispatcher's side of a set-up that never reaches a run.
void log_setup_started();
void finish_unstarted_logs();

struct context_entry {
    std::string text;
    std::uint32_t id;
    bool sticky;
};

// Registered units by id. Ids are handed out in sequence, so each kind is a
// vector indexed from the first id of that kind; a destroyed unit leaves a
// hole until the registry is emptied.
class unit_registry {
public:
    test_unit* find(unit_id id) const noexcept {
        bool const suite = id < first_case_id;
        std::vector<test_unit*> const& units = suite ? m_suites : m_cases;
        unit_id const base = suite ? m_suite_base : m_case_base;
        if (id < base || id - base >= units.size())
            return nullptr;
        return units[id - base];
    }
    bool empty() const noexcept { return m_size == 0; }
    std::size_t size() const noexcept { return m_size; }

    // Takes the next id of the unit's kind.
    void add(test_unit& tu, unit_id& counter, unit_id limit, char const* too_many);
    void erase(unit_id id) noexcept;
    // The registered unit with the lowest id, or null.
    test_unit* first() noexcept;
    // Once empty: the counters start again from the first ids.
    void reset(unit_id& next_suite, unit_id& next_case) noexcept;

private:
    std::vector<test_unit*> m_suites;
    std::vector<test_unit*> m_cases;
    unit_id m_suite_base = first_suite_id;
    unit_id m_case_base = first_case_id;
    std::size_t m_size = 0;
    std::size_t m_first_suite = 0; // no live suite below this index
    std::size_t m_first_case = 0;  // nor case
};

// The registered observers in notification order (ascending priority, then
// address), each with the priority it had when it was registered.
class observer_list {
public:
    struct entry {
        int priority;
        test_observer* observer;
        // What it declared when registered (wants_passing_assertions).
        bool wants_passes;
    };

    // False when the observer is registered already.
    bool insert(test_observer& to);
    // False when it is not registered.
    bool erase(test_observer& to);
    void clear() noexcept;

    std::size_t size() const noexcept { return m_entries.size(); }
    entry operator[](std::size_t i) const noexcept { return m_entries[i]; }
    std::vector<entry> const& entries() const noexcept { return m_entries; }
    // Changes whenever an observer is added or removed.
    std::uint64_t version() const noexcept { return m_version; }

    // Index of the first entry ordered after e, or of the last ordered before
    // e plus one: where a walk goes on once e was notified.
    std::size_t after(entry e) const noexcept;
    std::size_t before(entry e) const noexcept;

private:
    // Whenever an observer is added or removed: who hears of passing checks
    // may have changed too.
    void changed() noexcept;

    std::vector<entry> m_entries;
    std::uint64_t m_version = 0;
};

// What an observer threw while it was notified; reported once the
// notification has reached every other observer (see
// report_observer_failure).
struct observer_failure {
    test_observer* observer = nullptr;
    std::exception_ptr thrown;
};
inline void capture_observer_failure(test_observer& to, observer_failure& failure) noexcept {
    if (failure.observer != nullptr)
        return;
    failure.observer = &to;
    failure.thrown = std::current_exception();
}
void report_observer_failure(observer_failure const& failure);

// The observer this thread is notifying now, if any: a fault while it runs
// is its fault. Plain thread-local storage (nothing to initialise, so nothing
// to check on each use); initial-exec: read in signal handlers.
extern __thread test_observer* observer_notified __attribute__((tls_model("initial-exec")));

class framework_state {
public:
    static framework_state& instance() {
        static framework_state state;
        return state;
    }

    framework_state(framework_state const&) = delete;
    framework_state& operator=(framework_state const&) = delete;

    // Access to the framework-only parts of the units and decorators.
    static master_test_suite_t* make_master_suite() { return new master_test_suite_t(); }
    static void destroy(test_unit* tu);
    static void apply(decorator::base& d, test_unit& tu) { d.apply(tu); }

    // Observers may register or deregister others while being notified: the
    // walk then goes on from the observer after (before) the one just called.
    // An observer that throws does not keep the others from hearing of the
    // event; what it threw is reported after them.
    template <class F>
    void notify_ascending(F const& f) {
        observer_failure failure;
        std::size_t i = 0;
        while (i < observers.size()) {
            observer_list::entry const current = observers[i];
            std::uint64_t const version = observers.version();
            notify_one(*current.observer, f, failure);
            i = observers.version() == version ? i + 1 : observers.after(current);
        }
        if (failure.observer != nullptr)
            report_observer_failure(failure);
    }
    template <class F>
    void notify_descending(F const& f) {
        observer_failure failure;
        std::size_t i = observers.size();
        while (i > 0) {
            observer_list::entry const current = observers[i - 1];
            std::uint64_t const version = observers.version();
            notify_one(*current.observer, f, failure);
            i = observers.version() == version ? i - 1 : observers.before(current);
        }
        if (failure.observer != nullptr)
            report_observer_failure(failure);
    }

    master_test_suite_t* master = nullptr;
    std::vector<test_suite*> auto_suite_stack;
    unit_id current_unit = invalid_unit_id;
    unit_registry registry;
    unit_id next_case_id = first_case_id;
    unit_id next_suite_id = first_suite_id;
    bool in_progress = false;
    observer_list observers;
    std::vector<context_entry> contexts;
    std::uint32_t next_context_id = 0;
    std::set<global_fixture*> global_fixtures;
    execution_monitor init_monitor;
    runtime_config::stream_holder report_stream{std::cerr};
    // The copy of the caller's argv that the parser compacts: what is left
    // after the framework's own arguments, null-terminated, read by the
    // master suite's argv.
    std::vector<char*> arguments;
    // The line the module entry reported a set-up error with, for the
    // documents of a run that never started.
    std::string setup_failure;
    // Failed checks while no test was running (written to standard error).
    std::uint32_t failures_outside_tests = 0;
    // The unit whose start the observers are being told of, if any.
    unit_id unit_starting = invalid_unit_id;
    // The death checks the running case has reached, in all its executions.
    std::uint32_t death_checks_seen = 0;

private:
    template <class F>
    static void notify_one(test_observer& to, F const& f, observer_failure& failure) {
        test_observer* const outer = observer_notified;
        observer_notified = &to;
        try {
            f(to);
        } catch (...) {
            capture_observer_failure(to, failure);
        }
        observer_notified = outer;
    }

    framework_state() = default;
    ~framework_state();
};

// The context texts that last for one log entry only go.
inline void drop_transient_contexts(framework_state& s) {
    if (!s.contexts.empty())
        std::erase_if(s.contexts, [](context_entry const& e) { return !e.sticky; });
}

// The unit a check belongs to: the current one, or the master suite while no
// unit is current (a notification outside every unit, say), so that such a
// check is logged and counted like any other. Null before any unit exists.
inline test_unit const* unit_of_checks(framework_state const& s) {
    if (test_unit* tu = s.registry.find(s.current_unit))
        return tu;
    return s.master;
}

// Restores the current unit when it goes out of scope.
class current_unit_scope {
public:
    current_unit_scope(framework_state& s, unit_id id) noexcept
        : m_state(s), m_saved(s.current_unit) {
        s.current_unit = id;
    }
    ~current_unit_scope() { m_state.current_unit = m_saved; }
    current_unit_scope(current_unit_scope const&) = delete;
    current_unit_scope& operator=(current_unit_scope const&) = delete;

private:
    framework_state& m_state;
    unit_id m_saved;
};

} // namespace quill::unit_test::framework::impl

#endif
