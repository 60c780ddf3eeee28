// The framework: its process-wide state, initialisation, setup finalisation,
// the run, the current unit, context texts, observers and shutdown.
#ifndef QUILL_TEST_FRAMEWORK_HPP
#define QUILL_TEST_FRAMEWORK_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/observer.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <stdexcept>
#include <type_traits>

namespace quill {

class execution_exception;

namespace unit_test {

class lazy_ostream;
class global_fixture;

namespace framework {

struct QUILL_SYMBOL_VISIBLE setup_error : std::runtime_error {
    explicit setup_error(cstring message) : std::runtime_error(message.str()) {}
};

struct QUILL_SYMBOL_VISIBLE internal_error : std::runtime_error {
    explicit internal_error(cstring message) : std::runtime_error(message.str()) {}
};

// Ends the module at once with this result code (help, version, bad input).
struct QUILL_SYMBOL_VISIBLE nothing_to_test {
    explicit nothing_to_test(int code) noexcept : result_code(code) {}
    int result_code;
};

// Lifecycle.
QUILL_TEST_DECL void init(bool (*init_func)(), int argc, char** argv);
QUILL_TEST_DECL void finalize_setup_phase(unit_id root = invalid_unit_id);
QUILL_TEST_DECL void run(unit_id id = invalid_unit_id, bool continue_test = true);
QUILL_TEST_DECL void run(test_unit const* tu, bool continue_test = true);
QUILL_TEST_DECL void shutdown();
QUILL_TEST_DECL void clear();
QUILL_TEST_DECL bool test_in_progress();

// The tree.
QUILL_TEST_DECL master_test_suite_t& master_test_suite();
QUILL_TEST_DECL test_suite& current_auto_test_suite(test_suite* ts = nullptr,
                                                    bool push_or_pop = true);
QUILL_TEST_DECL void register_test_unit(test_case* tc);
QUILL_TEST_DECL void register_test_unit(test_suite* ts);
QUILL_TEST_DECL void deregister_test_unit(test_unit* tu);
// Throws internal_error "Invalid test unit type" when the unit is not of a
// kind in `t`, or when no unit has that id.
QUILL_TEST_DECL test_unit& get(unit_id id, test_unit_type t);

template <class UnitType>
UnitType& get(unit_id id) {
    if constexpr (std::is_same_v<UnitType, test_case>)
        return static_cast<test_case&>(get(id, type_case));
    else
        return static_cast<UnitType&>(get(id, type_suite));
}

QUILL_TEST_DECL void register_global_fixture(global_fixture& f);
QUILL_TEST_DECL void deregister_global_fixture(global_fixture& f);

// The unit whose fixtures or body run now (the run's root during the run's
// start and finish notifications).
QUILL_TEST_DECL test_unit const& current_test_unit();
QUILL_TEST_DECL test_case const& current_test_case();
QUILL_TEST_DECL unit_id current_test_case_id();

// Observers and what is forwarded to them.
QUILL_TEST_DECL void register_observer(test_observer& to);
QUILL_TEST_DECL void deregister_observer(test_observer& to);
QUILL_TEST_DECL void assertion_result(unit_test::assertion_result ar);
QUILL_TEST_DECL void exception_caught(execution_exception const& ex);
QUILL_TEST_DECL void test_unit_aborted(test_unit const& tu);
QUILL_TEST_DECL void test_aborted();

// Context texts attached to the log entries of assertions.
QUILL_TEST_DECL int add_context(lazy_ostream const& context_descr, bool sticky);
// -1: every entry that is not sticky.
QUILL_TEST_DECL void clear_context(int context_id = -1);

class QUILL_TEST_DECL context_generator {
public:
    context_generator() noexcept = default;
    bool is_empty() const;
    // The next text, or an empty one after the last.
    cstring next() const;

private:
    mutable unsigned m_curr_context = 0;
};

QUILL_TEST_DECL context_generator get_context();

namespace impl {

// Sets the master suite's name, without surrounding double quotes.
struct QUILL_TEST_DECL master_test_suite_name_setter {
    explicit master_test_suite_name_setter(cstring name);
};

} // namespace impl
} // namespace framework
} // namespace unit_test
} // namespace quill

#endif
