// The units of a test tree: test cases grouped in test suites under the master
// test suite. Units are owned by the framework's registry; suites refer to
// their children by id.
#ifndef QUILL_TEST_TREE_TEST_UNIT_HPP
#define QUILL_TEST_TREE_TEST_UNIT_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quill {

namespace unit_test {

// Ids below 0x10000 are suites, any other valid id is a test case.
using unit_id = std::uint32_t;
inline constexpr unit_id invalid_unit_id = 0xFFFFFFFFu;
inline constexpr unit_id first_suite_id = 1;
inline constexpr unit_id first_case_id = 0x10000u;
// Registrations are refused once a counter has reached its limit.
inline constexpr unit_id suite_id_limit = 0xFF00u;
inline constexpr unit_id case_id_limit = 0xFFFFFFFEu;

enum test_unit_type { type_case = 0x01, type_suite = 0x10, type_any = 0x11 };

enum run_state { state_disabled = 0, state_enabled = 1, state_inherit = 2, state_invalid = 3 };

inline constexpr test_unit_type test_id_2_unit_type(unit_id id) noexcept {
    return id < first_case_id ? type_suite : type_case;
}

class test_unit;
class test_case;
class test_suite;
class master_test_suite_t;
class test_unit_fixture;
class test_unit_generator;

namespace decorator {
class base;
class collector_t;
} // namespace decorator

namespace framework::impl {
class framework_state;
} // namespace framework::impl

using decorator_ptr = std::shared_ptr<decorator::base>;
using decorator_list = std::vector<decorator_ptr>;
using fixture_ptr = std::shared_ptr<test_unit_fixture>;
using precondition_t = function<test_tools::assertion_result(unit_id)>;

class QUILL_TEST_DECL test_unit {
public:
    // Registration fails with framework::setup_error when this unit cannot
    // take more dependencies (the master suite).
    void depends_on(test_unit* other);
    void add_precondition(precondition_t const& p);
    test_tools::assertion_result check_preconditions() const;

    std::string full_name() const;
    // Adds n to this unit and to every ancestor.
    void increase_exp_fail(std::uint32_t n);
    void add_label(cstring text);
    bool has_label(cstring text) const;
    bool is_enabled() const noexcept { return current_state == state_enabled; }

    test_unit_type const type;
    cstring const type_name;
    cstring file;
    std::size_t line;
    unit_id id = invalid_unit_id;
    unit_id parent_id = invalid_unit_id;
    std::vector<std::string> labels;
    std::vector<unit_id> dependencies;
    std::vector<precondition_t> preconditions;
    std::string name;
    std::string description;
    std::uint32_t timeout = 0;           // seconds; 0 is none
    std::uint32_t expected_failures = 0; // includes every descendant's
    run_state default_state;
    run_state current_state = state_invalid;
    std::uint32_t order_rank = 0; // 0: not computed, 0xFFFFFFFF: being computed
    decorator_list decorators;
    std::vector<fixture_ptr> fixtures;

    test_unit(test_unit const&) = delete;
    test_unit& operator=(test_unit const&) = delete;

protected:
    test_unit(cstring name, cstring file, std::size_t line, test_unit_type type);
    explicit test_unit(cstring module_name);
    ~test_unit();
};

class QUILL_TEST_DECL test_case : public test_unit {
public:
    test_case(cstring name, function<void()> const& body);
    test_case(cstring name, cstring file, std::size_t line, function<void()> const& body);

    function<void()> body;

private:
    friend class framework::impl::framework_state;
    ~test_case() = default;
};

struct pending_generator {
    std::shared_ptr<test_unit_generator> generator;
    decorator_list decorators;
};

class QUILL_TEST_DECL test_suite : public test_unit {
public:
    // The name is normalised (see ut_detail::normalize_test_case_name).
    test_suite(cstring name, cstring file, std::size_t line);

    void add(test_unit* tu, unsigned long expected_failures = 0, unsigned timeout = 0);
    void add(test_unit_generator const& gen, unsigned timeout = 0);
    void add(test_unit_generator const& gen, decorator::collector_t& decorators);
    // Lazy: the generator runs at setup finalisation.
    void add(std::shared_ptr<test_unit_generator> gen, decorator::collector_t& decorators);

    void generate();
    void check_for_duplicate_test_cases();
    void remove(unit_id id);
    unit_id get(cstring name) const;
    std::size_t size() const noexcept { return children.size(); }

    std::vector<unit_id> children;
    // Filled at setup finalisation: rank to child, equal ranks in `children` order.
    std::multimap<std::uint32_t, unit_id> execution_order;
    std::vector<pending_generator> pending_generators;

protected:
    // The master suite's: the name is kept as given.
    explicit test_suite(cstring module_name);
    virtual ~test_suite();

private:
    friend class framework::impl::framework_state;
    void adopt(test_unit& tu);
};

class QUILL_TEST_DECL master_test_suite_t : public test_suite {
public:
    ~master_test_suite_t() override;

    int arg_count = 0;
    char** arg_values = nullptr;

private:
    friend class framework::impl::framework_state;
    master_test_suite_t();
};

class QUILL_SYMBOL_VISIBLE test_unit_generator {
public:
    // A new heap unit, owned by the framework from then on, or null when done.
    virtual test_unit* next() const = 0;
    virtual ~test_unit_generator() = default;
};

class QUILL_SYMBOL_VISIBLE test_unit_fixture {
public:
    virtual ~test_unit_fixture() = default;
    virtual void setup() = 0;
    virtual void teardown() = 0;
};

namespace ut_detail {

// Drops one leading '&', the surrounding blanks, and turns the characters
// that have a meaning in run filters (: * @ + ! / ,) into '_'.
QUILL_TEST_DECL std::string normalize_test_case_name(cstring name);

} // namespace ut_detail

} // namespace unit_test
} // namespace quill

#endif
