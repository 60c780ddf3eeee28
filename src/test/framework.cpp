// The framework state, the registry, observers, the current unit, context
// texts, initialisation, shutdown and clearing.
#include "execution_monitor/failure_report.hpp"
#include "test/framework_state.hpp"
#include "test/isolation/child_journal.hpp"
#include "test/log/log_dispatch.hpp"
#include "test/quiet_pass.hpp"
#include "test/tools/last_check.hpp"

#include <quill/test/debug.hpp>
#include <quill/test/framework.hpp>
#include <quill/test/results_collector.hpp>
#include <quill/test/results_reporter.hpp>
#include <quill/test/unit_test_log.hpp>
#include <quill/test/unit_test_parameters.hpp>
#include <quill/test/utils/lazy_ostream.hpp>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace quill::unit_test {
namespace framework {
namespace impl {

// Implements the calls by which test units, observers, global fixtures and context texts enter and
// leave the one framework_state object, and the set-up and tear-down around a run. Units get their
// ids from counters, and the registry finds a unit's slot by subtracting a base from its id.
// Events go to the observers through notify_ascending, and report_observer_failure turns an
// observer's exception into a failure of the current unit. init parses the arguments before it
// reads an option and registers the observers before it runs init_func; shutdown takes fixtures
// and observers out again.
void unit_registry::add(test_unit& tu, unit_id& counter, unit_id limit, char const* too_many) {
    if (counter >= limit)
        throw setup_error(too_many);
    std::vector<test_unit*>& units = counter < first_case_id ? m_suites : m_cases;
    unit_id const base = counter < first_case_id ? m_suite_base : m_case_base;
    // With the counter at base + 2 the table grows to 3 and the unit lands in slot 2. If growing
    // throws, neither the counter nor the unit's id has changed.
    units.resize(counter - base + 1, nullptr);
    units.back() = &tu;
    tu.id = counter++;
    ++m_size;
}

// The slot is emptied, not removed, since later units are found by their distance from the base.
// The early return keeps m_size from being counted down twice for one unit.
void unit_registry::erase(unit_id id) noexcept {
    if (find(id) == nullptr)
        return;
    if (id < first_case_id)
        m_suites[id - m_suite_base] = nullptr;
    else
        m_cases[id - m_case_base] = nullptr;
    --m_size;
}

// The two cursors only move forward here: add appends at the end and erased slots stay null, so a
// slot once found empty need not be looked at again.
test_unit* unit_registry::first() noexcept {
    for (; m_first_suite < m_suites.size(); ++m_first_suite)
        if (m_suites[m_first_suite])
            return m_suites[m_first_suite];
    for (; m_first_case < m_cases.size(); ++m_first_case)
        if (m_cases[m_first_case])
            return m_cases[m_first_case];
    return nullptr;
}

// While a unit is left the ids must not start over, or a new unit could get the id of a registered
// one; the call then does nothing.
void unit_registry::reset(unit_id& next_suite, unit_id& next_case) noexcept {
    if (m_size != 0)
        return;
    m_suites.clear();
    m_cases.clear();
    m_first_suite = m_first_case = 0;
    next_suite = m_suite_base = first_suite_id;
    next_case = m_case_base = first_case_id;
}

namespace {

// Equal priorities are ordered by address, through std::less because < on unrelated pointers
// promises no order. Two different observers thus never compare as equal.
bool ordered_before(observer_list::entry a, observer_list::entry b) noexcept {
    return a.priority < b.priority ||
           (a.priority == b.priority && std::less<test_observer*>()(a.observer, b.observer));
}

} // namespace

void observer_list::changed() noexcept {
    ++m_version;
    unit_test::impl::pass_audience_changed();
}

bool observer_list::insert(test_observer& to) {
    auto const same = [&to](entry const& e) { return e.observer == &to; };
    if (std::find_if(m_entries.begin(), m_entries.end(), same) != m_entries.end())
        return false;
    // The priority is read once and kept in the entry, so the list stays sorted even if priority()
    // later returns another value.
    entry const e{to.priority(), &to, to.wants_passing_assertions()};
    m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), e, ordered_before), e);
    changed();
    return true;
}

bool observer_list::erase(test_observer& to) {
    auto const same = [&to](entry const& e) { return e.observer == &to; };
    auto const found = std::find_if(m_entries.begin(), m_entries.end(), same);
    if (found == m_entries.end())
        return false;
    m_entries.erase(found);
    changed();
    return true;
}

void observer_list::clear() noexcept {
    if (m_entries.empty())
        return;
    m_entries.clear();
    changed();
}

// The entry e need not be in the list. With priorities 1, 2, 3 and e the middle one, this gives 2
// and before() gives 1; once e is erased both give 1, so a walk can find its place again.
std::size_t observer_list::after(entry e) const noexcept {
    return static_cast<std::size_t>(
        std::upper_bound(m_entries.begin(), m_entries.end(), e, ordered_before) -
        m_entries.begin());
}

std::size_t observer_list::before(entry e) const noexcept {
    return static_cast<std::size_t>(
        std::lower_bound(m_entries.begin(), m_entries.end(), e, ordered_before) -
        m_entries.begin());
}

framework_state::~framework_state() {
    framework::clear();
}

void framework_state::destroy(test_unit* tu) {
    if (tu->type == type_case)
        delete static_cast<test_case*>(tu);
    else
        delete static_cast<test_suite*>(tu);
}

// One pointer for each thread. The initial-exec model reads it at a fixed offset from the thread
// pointer, which requires room in the static TLS block when a shared library holding it is loaded.
__thread test_observer* observer_notified __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

// Throwing again is the way to get at the object behind an exception_ptr. The pointer must not be
// null, as rethrow_exception has no defined behaviour for that.
std::string what_was_thrown(std::exception_ptr const& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (std::exception const& e) {
        return e.what();
    } catch (...) {
        return "unknown type";
    }
}

} // namespace

// One line on the standard error stream; within a run, the unit the
// observer was told about fails with what it threw, as if that unit had
// thrown it. Outside a unit the run fails as by a check failed during its
// start or finish. A failure while this is reported is only written.
void report_observer_failure(observer_failure const& failure) {
    static thread_local bool reporting = false;
    framework_state& s = framework_state::instance();
    test_unit const* const unit = s.registry.find(s.current_unit);
    // The log names the formatter that threw.
    std::string text;
    std::type_info const* const formatter = log_dispatch::failed_formatter;
    // Reset at once, so a later failure that has nothing to do with this formatter is not put down
    // to it.
    log_dispatch::failed_formatter = nullptr;
    if (failure.observer == &unit_test_log_t::instance() && formatter != nullptr)
        text = "formatter " + ::quill::detail::type_name(*formatter);
    else
        text = "observer " + ::quill::detail::type_name(typeid(*failure.observer));
    text += " threw: " + what_was_thrown(failure.thrown);
    std::cerr << "Quill.Test: " << text;
    if (unit != nullptr)
        std::cerr << " (told about \"" << unit->full_name() << "\")";
    std::cerr << std::endl;
    // The notifications below may make an observer throw again; without this return such a failure
    // could lead back here without end.
    if (reporting)
        return;
    reporting = true;
    // What the notifications throw ends here, so that the flag is reset below; left set, later
    // failures on this thread would only be printed.
    try {
        if (unit != nullptr && s.in_progress) {
            execution_exception const ex(
                execution_exception::uncaught_exception, text,
                execution_exception::location(unit->file, unit->line, nullptr));
            framework::exception_caught(ex);
            framework::test_unit_aborted(*unit);
        } else {
            framework::assertion_result(unit_test::assertion_failed);
        }
    } catch (...) {
        // Written already.
    }
    reporting = false;
}

void log_framework_message(lazy_ostream const& text) {
    unit_test_log_t::instance() << log::begin("quill.test framework", 0) << level_message << text
                                << log::end();
}

master_test_suite_name_setter::master_test_suite_name_setter(cstring name) {
    // All quotes at both ends go, however many; a name made of quotes alone ends up empty, where
    // front() must not be called.
    while (!name.empty() && name.front() == '"')
        name.trim_left(1);
    while (!name.empty() && name.back() == '"')
        name.trim_right(1);
    master_test_suite().name = name.str();
}

} // namespace impl

using impl::framework_state;

// Registry.

void register_test_unit(test_case* tc) {
    if (tc->id != invalid_unit_id)
        throw setup_error("test case already registered");
    framework_state& s = framework_state::instance();
    s.registry.add(*tc, s.next_case_id, case_id_limit, "too many test cases");
}

void register_test_unit(test_suite* ts) {
    if (ts->id != invalid_unit_id)
        throw setup_error("test suite already registered");
    framework_state& s = framework_state::instance();
    s.registry.add(*ts, s.next_suite_id, suite_id_limit, "too many test suites");
}

void deregister_test_unit(test_unit* tu) {
    framework_state& s = framework_state::instance();
    // A deregistered unit keeps its id, which may belong to another unit once reset has restarted
    // the numbering; comparing the pointer keeps that other one registered.
    if (tu->id != invalid_unit_id && s.registry.find(tu->id) == tu)
        s.registry.erase(tu->id);
    // Nothing may keep pointing at a destroyed suite.
    if (tu == s.master)
        s.master = nullptr;
    if (tu->type == type_suite)
        std::erase(s.auto_suite_stack, static_cast<test_suite*>(tu));
}

test_unit& get(unit_id id, test_unit_type t) {
    test_unit* tu = framework_state::instance().registry.find(id);
    if (tu == nullptr)
        throw internal_error("Invalid test unit id");
    if ((tu->type & t) == 0)
        throw internal_error("Invalid test unit type");
    return *tu;
}

master_test_suite_t& master_test_suite() {
    framework_state& s = framework_state::instance();
    // Made on first use, and again after clear() or after the master suite was deregistered.
    if (s.master == nullptr)
        s.master = framework_state::make_master_suite();
    return *s.master;
}

// With push_or_pop true a null ts only reads the top; false pops and ignores ts. From the master
// and one suite, a first pop leaves the master and a second changes nothing.
test_suite& current_auto_test_suite(test_suite* ts, bool push_or_pop) {
    framework_state& s = framework_state::instance();
    if (s.auto_suite_stack.empty())
        s.auto_suite_stack.push_back(&master_test_suite());
    if (!push_or_pop) {
        // An unbalanced suite end leaves the master suite in place.
        if (s.auto_suite_stack.size() > 1)
            s.auto_suite_stack.pop_back();
    } else if (ts != nullptr) {
        s.auto_suite_stack.push_back(ts);
    }
    return *s.auto_suite_stack.back();
}

void clear() {
    framework_state& s = framework_state::instance();
    // Asked anew after each deletion, since destroying one unit may take others with it. The loop
    // relies on a destroyed unit leaving the registry; otherwise the same pointer would come back.
    while (test_unit* tu = s.registry.first())
        framework_state::destroy(tu);
    s.master = nullptr;
    s.auto_suite_stack.clear();
    s.registry.reset(s.next_suite_id, s.next_case_id);
}

void register_global_fixture(global_fixture& f) {
    framework_state::instance().global_fixtures.insert(&f);
}

void deregister_global_fixture(global_fixture& f) {
    framework_state::instance().global_fixtures.erase(&f);
}

// The current unit.

test_unit const& current_test_unit() {
    framework_state& s = framework_state::instance();
    test_unit* tu = s.registry.find(s.current_unit);
    if (tu == nullptr)
        throw internal_error("no test unit is running");
    return *tu;
}

test_case const& current_test_case() {
    return get<test_case>(framework_state::instance().current_unit);
}

unit_id current_test_case_id() {
    return framework_state::instance().current_unit;
}

bool test_in_progress() {
    return framework_state::instance().in_progress;
}

// Observers.

void register_observer(test_observer& to) {
    framework_state::instance().observers.insert(to);
}

void deregister_observer(test_observer& to) {
    framework_state::instance().observers.erase(to);
}

void assertion_result(unit_test::assertion_result ar) {
    framework_state::instance().notify_ascending(
        [ar](test_observer& to) { to.assertion_result(ar); });
}

void exception_caught(execution_exception const& ex) {
    test_tools::tt_detail::prepare_exception_report();
    framework_state::instance().notify_ascending(
        [&ex](test_observer& to) { to.exception_caught(ex); });
}

void test_unit_aborted(test_unit const& tu) {
    framework_state::instance().notify_ascending(
        [&tu](test_observer& to) { to.test_unit_aborted(tu); });
}

void test_aborted() {
    framework_state::instance().notify_ascending([](test_observer& to) { to.test_aborted(); });
}

// Context texts.

int add_context(lazy_ostream const& context_descr, bool sticky) {
    framework_state& s = framework_state::instance();
    std::ostringstream os;
    // Written out now, so the entry does not depend on the values behind context_descr, which may
    // be gone when the text is shown.
    context_descr(os);
    std::uint32_t const id = s.next_context_id++;
    s.contexts.push_back(impl::context_entry{os.str(), id, sticky});
    unit_test::impl::quiet_pass_interrupted();
    return static_cast<int>(id);
}

void clear_context(int context_id) {
    framework_state& s = framework_state::instance();
    if (context_id < 0) {
        impl::drop_transient_contexts(s);
        return;
    }
    // Looked up by id and not by position, since an erase moves the later entries forward; an id
    // already gone is ignored.
    std::vector<impl::context_entry>& contexts = s.contexts;
    auto found = std::find_if(contexts.begin(), contexts.end(), [context_id](auto const& e) {
        return e.id == static_cast<std::uint32_t>(context_id);
    });
    if (found != contexts.end())
        contexts.erase(found);
}

context_generator get_context() {
    return context_generator();
}

bool context_generator::is_empty() const {
    return framework_state::instance().contexts.empty();
}

cstring context_generator::next() const {
    std::vector<impl::context_entry> const& contexts = framework_state::instance().contexts;
    if (m_curr_context >= contexts.size())
        return cstring();
    return contexts[m_curr_context++].text;
}

// Initialisation and shutdown.

void init(bool (*init_func)(), int argc, char** argv) {
    framework_state& s = framework_state::instance();

    // The parser takes out the framework's own arguments; the caller's argv
    // stays as it was, since a main may read it after the run.
    if (argv == nullptr || argc < 0)
        argc = 0;
    s.arguments.assign(argv, argv + argc);
    s.arguments.push_back(nullptr);
    runtime_config::init(argc, s.arguments.data());
    // Here argc counts what the parser left: with 2 of 3 arguments remaining, the vector is cut to
    // 2 and gets its closing null back.
    s.arguments.resize(static_cast<std::size_t>(argc));
    s.arguments.push_back(nullptr);
    impl::log_setup_started();
    // A child of an isolated run writes no log, report or file of its own.
    isolation::child_request const* const child = isolation::this_child();
    if (child == nullptr) {
        impl::setup_loggers();
        results_reporter::set_level(
            runtime_config::get<report_level>(runtime_config::qtrt_report_level));
        results_reporter::set_format(
            runtime_config::get<output_format>(runtime_config::qtrt_report_format));
        if (runtime_config::has(runtime_config::qtrt_report_sink)) {
            s.report_stream.open_sink(
                runtime_config::get<std::string>(runtime_config::qtrt_report_sink),
                [] { results_reporter::set_stream(std::cerr); });
        }
        results_reporter::set_stream(s.report_stream.current_stream());
    }

    register_observer(results_collector_t::instance());
    register_observer(unit_test_log_t::instance());
    if (child != nullptr)
        isolation::start_child_journal(*child);
    if (child == nullptr)
        impl::start_progress_monitor();

    auto const leak_alloc =
        runtime_config::get<unsigned long>(runtime_config::qtrt_detect_mem_leaks);
    // 0 leaves leak detection off; another value switches it on and is handed to
    // break_memory_alloc as well.
    if (leak_alloc != 0) {
        std::string const report_to =
            runtime_config::has(runtime_config::qtrt_report_mem_leaks)
                ? runtime_config::get<std::string>(runtime_config::qtrt_report_mem_leaks)
                : std::string();
        debug::detect_memory_leaks(true, report_to);
        debug::break_memory_alloc(static_cast<long>(leak_alloc));
    }

    master_test_suite_t& master = master_test_suite();
    master.arg_count = argc;
    // Points into s.arguments, so that vector must not grow while the master suite's arguments are
    // in use.
    master.arg_values = s.arguments.data();

    try {
        // A false result becomes an exception inside the monitor, so it takes the same way out as
        // an init_func that throws: as a setup_error.
        s.init_monitor.vexecute([init_func] {
            if (!init_func())
                throw std::runtime_error("test module initialization failed");
        });
    } catch (execution_exception const& ex) {
        throw setup_error(ex.message());
    }
}

void shutdown() {
    framework_state& s = framework_state::instance();

    impl::finish_unstarted_logs();
    impl::release_log_sinks();
    s.report_stream.open_sink("stderr");

    // A copy, because a fixture may take itself out through deregister_global_fixture, and erasing
    // the current element of the set would break the walk.
    std::set<global_fixture*> const fixtures = s.global_fixtures;
    for (global_fixture* f : fixtures)
        f->unregister_from_framework();
    s.global_fixtures.clear();

    // Copied for the same reason: each deregister_observer erases from the observer list.
    std::vector<impl::observer_list::entry> const observers = s.observers.entries();
    for (impl::observer_list::entry const& e : observers)
        deregister_observer(*e.observer);
    s.observers.clear();
}

} // namespace framework

// framework_init_observer_t

void framework_init_observer_t::test_start(unsigned long, unit_id) {
    // The observer's own clear(), not framework::clear(), which would need its namespace named
    // here.
    clear();
}

void framework_init_observer_t::assertion_result(unit_test::assertion_result r) {
    // The flag is only raised here: a later passing assertion does not take it back.
    if (r == assertion_failed)
        m_has_failure = true;
}

void framework_init_observer_t::exception_caught(execution_exception const&) {
    m_has_failure = true;
}

void framework_init_observer_t::test_aborted() {
    m_has_failure = true;
}

} // namespace quill::unit_test
