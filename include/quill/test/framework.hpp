// The framework: its process-wide state, initialisation, setup finalisation,
// the run, the current unit, context texts, observers and shutdown (the
// calls a test source makes most are declared in framework_fwd.hpp).
#ifndef QUILL_TEST_FRAMEWORK_HPP
#define QUILL_TEST_FRAMEWORK_HPP

#include <quill/detail/config.hpp>
#include <quill/test/framework_fwd.hpp>
#include <quill/test/tree/observer.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/unit_test_main.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <stdexcept>
#include <type_traits>

namespace quill {

class execution_exception;

namespace unit_test {

class lazy_ostream;
class global_fixture;

namespace framework {

// The test tree or the configuration is wrong ("Test setup error: ...").
struct QUILL_SYMBOL_VISIBLE setup_error : std::runtime_error {
    explicit setup_error(cstring message) : std::runtime_error(message.str()) {} // with this text
};

// The framework itself failed ("Quill.Test framework internal error: ...").
struct QUILL_SYMBOL_VISIBLE internal_error : std::runtime_error {
    explicit internal_error(cstring message)
        : std::runtime_error(message.str()) {} // with this text
};

// Ends the module at once with this result code (help, version, bad input).
struct QUILL_SYMBOL_VISIBLE nothing_to_test {
    explicit nothing_to_test(int code) noexcept : result_code(code) {} // ends with `code`
    int result_code;                                                   // the module's result
};

// Reads the configuration from argc/argv and the environment, sets up the
// log, the report and the observers, then calls init_func.
QUILL_TEST_DECL void init(bool (*init_func)(), int argc, char** argv);
// Applies the decorators, orders siblings by their dependencies and decides
// what is enabled by default; the tree is complete afterwards.
QUILL_TEST_DECL void finalize_setup_phase(unit_id root = invalid_unit_id);
// Runs the unit (by default the master suite) with the run filters applied.
// Called during a run with `continue_test` true, the subtree runs as part of
// that run, without start and finish notifications of its own.
QUILL_TEST_DECL void run(unit_id id = invalid_unit_id, bool continue_test = true);
QUILL_TEST_DECL void run(test_unit const* tu, bool continue_test = true);
// Releases the sinks, the global fixtures and the observers.
QUILL_TEST_DECL void shutdown();
// Forgets the whole test tree.
QUILL_TEST_DECL void clear();

// The suite that QUILL_AUTO_TEST_CASE adds to; with `ts`, opens it
// (push_or_pop true) or closes the innermost (false).
QUILL_TEST_DECL test_suite& current_auto_test_suite(test_suite* ts = nullptr,
                                                    bool push_or_pop = true);
// Gives the unit an id and takes ownership of it.
QUILL_TEST_DECL void register_test_unit(test_case* tc);
QUILL_TEST_DECL void register_test_unit(test_suite* ts);
// Forgets the unit (its destructor calls this).
QUILL_TEST_DECL void deregister_test_unit(test_unit* tu);
// Throws internal_error "Invalid test unit type" when the unit is not of a
// kind in `t`, or when no unit has that id.
QUILL_TEST_DECL test_unit& get(unit_id id, test_unit_type t);

// The unit of that id as a test_case or a test_suite.
template <class UnitType>
UnitType& get(unit_id id) {
    if constexpr (std::is_same_v<UnitType, test_case>)
        return static_cast<test_case&>(get(id, type_case));
    else
        return static_cast<UnitType&>(get(id, type_suite));
}

// A fixture set up before the run and torn down after it (QUILL_GLOBAL_FIXTURE).
QUILL_TEST_DECL void register_global_fixture(global_fixture& f);
QUILL_TEST_DECL void deregister_global_fixture(global_fixture& f);

// Pass an event on to every observer, in ascending priority.
QUILL_TEST_DECL void assertion_result(unit_test::assertion_result ar);
QUILL_TEST_DECL void exception_caught(execution_exception const& ex);
QUILL_TEST_DECL void test_unit_aborted(test_unit const& tu);
QUILL_TEST_DECL void test_aborted();

// Attaches a context text to the log entries of the following assertions;
// sticky ones stay until cleared, the others go with the next assertion.
// Returns the text's id.
QUILL_TEST_DECL int add_context(lazy_ostream const& context_descr, bool sticky);
// Removes one context text; -1: every one that is not sticky.
QUILL_TEST_DECL void clear_context(int context_id = -1);

// Walks the context texts in force, oldest first.
class QUILL_TEST_DECL context_generator {
public:
    context_generator() noexcept = default; // from the first text
    bool is_empty() const;                  // no context texts at all
    // The next text, or an empty one after the last.
    cstring next() const;

private:
    mutable unsigned m_curr_context = 0;
};

QUILL_TEST_DECL context_generator get_context(); // the context texts in force

} // namespace framework
} // namespace unit_test
} // namespace quill

#endif
