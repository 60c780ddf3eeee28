// The units of a test tree: test cases grouped in test suites under the master
// test suite. Units are owned by the framework's registry; suites refer to
// their children by id.
#ifndef QUILL_TEST_TREE_TEST_UNIT_HPP
#define QUILL_TEST_TREE_TEST_UNIT_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/test/tree/test_unit_fwd.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quill {

namespace unit_test {

// A unit's decorators, in the order declared; a class, so that the
// declaration headers can name it without the standard containers.
class decorator_list : public std::vector<decorator_ptr> {
public:
    using std::vector<decorator_ptr>::vector;
};

// What test cases and suites have in common: name, place, decorations and
// run state. Not copyable; the framework owns every unit.
class QUILL_TEST_DECL test_unit {
public:
    // This unit runs after `other` and is skipped unless `other` passed.
    // Registration fails with framework::setup_error when this unit cannot
    // take more dependencies (the master suite).
    void depends_on(test_unit* other);
    // Adds a condition asked just before the unit runs.
    void add_precondition(precondition_t const& p);
    // The first failing precondition's result, or a passing one.
    test_tools::assertion_result check_preconditions() const;

    // The path below the master suite: "suite/sub_suite/case".
    std::string full_name() const;
    // Adds n to this unit and to every ancestor.
    void increase_exp_fail(std::uint32_t n);
    void add_label(cstring text);       // adds a label (once)
    bool has_label(cstring text) const; // whether it has that label
    // Whether the current run runs it.
    bool is_enabled() const noexcept { return current_state == state_enabled; }

    test_unit_type const type;                 // case or suite
    cstring const type_name;                   // "case" or "suite", for messages
    cstring file;                              // where it is declared
    std::size_t line;                          // the declaration's line
    unit_id id = invalid_unit_id;              // given at registration
    unit_id parent_id = invalid_unit_id;       // the suite holding it
    std::vector<std::string> labels;           // its labels, for filters
    std::vector<unit_id> dependencies;         // units it depends on
    std::vector<precondition_t> preconditions; // asked before it runs
    std::string name;                          // its own name
    std::string description;                   // shown by --list_content
    std::uint32_t timeout = 0;                 // seconds; 0 is none
    std::uint32_t expected_failures = 0;       // includes every descendant's
    bool isolated = false;                     // its cases run in child processes
    run_state default_state;                   // decided at setup finalisation
    run_state current_state = state_invalid;   // decided by the run's filters
    std::uint32_t order_rank = 0;              // 0: not computed, 0xFFFFFFFF: being computed
    decorator_list decorators;                 // applied at setup finalisation
    std::vector<fixture_ptr> fixtures;         // set up before the unit, torn down after

    test_unit(test_unit const&) = delete;
    test_unit& operator=(test_unit const&) = delete;

protected:
    // A unit of this type declared at file(line).
    test_unit(cstring name, cstring file, std::size_t line, test_unit_type type);
    // The master suite, named after the module.
    explicit test_unit(cstring module_name);
    ~test_unit();
};

// A test case: a body to run, with a name. Made with `new`; the framework
// owns it once it is added to a suite.
class QUILL_TEST_DECL test_case : public test_unit {
public:
    // A case named `name` running `body`, declared at file(line).
    test_case(cstring name, function<void()> const& body);
    test_case(cstring name, cstring file, std::size_t line, function<void()> const& body);

    function<void()> body; // what the case runs

private:
    friend class framework::impl::framework_state;
    ~test_case() = default;
};

// A generator added to a suite, to run at setup finalisation.
struct pending_generator {
    generator_ptr generator;   // makes the units
    decorator_list decorators; // given to each of them
};

// A named group of test cases and suites.
class QUILL_TEST_DECL test_suite : public test_unit {
public:
    // The name is normalised (see ut_detail::normalize_test_case_name).
    test_suite(cstring name, cstring file, std::size_t line);

    // Adds a unit (made with `new`; the suite's framework owns it), with
    // expected failures and a time limit in seconds.
    void add(test_unit* tu, unsigned long expected_failures = 0, unsigned timeout = 0);
    // Adds every unit the generator makes, now.
    void add(test_unit_generator const& gen, unsigned timeout = 0);
    void add(test_unit_generator const& gen, decorator::collector_t& decorators);
    // Lazy: the generator runs at setup finalisation.
    void add(generator_ptr gen, decorator::collector_t& decorators);

    // Runs the pending generators, in this suite and below.
    void generate();
    // framework::setup_error when two children have the same name.
    void check_for_duplicate_test_cases();
    void remove(unit_id id);         // unlinks a child
    unit_id get(cstring name) const; // a child by name, or invalid_unit_id
    std::size_t size() const noexcept { return children.size(); } // the number of children

    std::vector<unit_id> children; // in declaration order
    // Filled at setup finalisation: (rank, child) by rank, equal ranks in
    // `children` order.
    std::vector<std::pair<std::uint32_t, unit_id>> execution_order;
    std::vector<pending_generator> pending_generators; // not run yet

protected:
    // The master suite's: the name is kept as given.
    explicit test_suite(cstring module_name);
    virtual ~test_suite();

private:
    friend class framework::impl::framework_state;
    void adopt(test_unit& tu);
};

// The root of the tree: the module, with the command line it was given.
class QUILL_TEST_DECL master_test_suite_t : public test_suite {
public:
    ~master_test_suite_t() override;

    int arg_count = 0;           // the arguments left to the module (after "--")
    char** arg_values = nullptr; // arg_values[0] is the program

private:
    friend class framework::impl::framework_state;
    master_test_suite_t();
};

namespace ut_detail {

// Drops one leading '&', the surrounding blanks, and turns the characters
// that have a meaning in run filters (: * @ + ! / ,) into '_'.
QUILL_TEST_DECL std::string normalize_test_case_name(cstring name);

} // namespace ut_detail

} // namespace unit_test
} // namespace quill

#endif
