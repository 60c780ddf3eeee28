// What a declaration of test units needs to know of the test tree: the ids,
// the kinds and states of units, the unit classes by name, and the interfaces
// of fixtures and generators. The classes themselves are in test_unit.hpp.
#ifndef QUILL_TEST_TREE_TEST_UNIT_FWD_HPP
#define QUILL_TEST_TREE_TEST_UNIT_FWD_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/tree/counted_ptr.hpp>

#include <cstdint>

namespace quill {

namespace test_tools {
class assertion_result;
} // namespace test_tools

namespace unit_test {

// Ids below 0x10000 are suites, any other valid id is a test case.
using unit_id = std::uint32_t;
inline constexpr unit_id invalid_unit_id = 0xFFFFFFFFu; // no unit
inline constexpr unit_id first_suite_id = 1;            // the master suite's
inline constexpr unit_id first_case_id = 0x10000u;      // the first test case's
// Registrations are refused once a counter has reached its limit.
inline constexpr unit_id suite_id_limit = 0xFF00u;
inline constexpr unit_id case_id_limit = 0xFFFFFFFEu;

// What a unit is; type_any matches both in lookups.
enum test_unit_type { type_case = 0x01, type_suite = 0x10, type_any = 0x11 };

// Whether a unit runs: its default (enabled, disabled, or inherit its
// parent's) and, during a run, the state the filters gave it.
enum run_state { state_disabled = 0, state_enabled = 1, state_inherit = 2, state_invalid = 3 };

// The kind of unit an id belongs to.
inline constexpr test_unit_type test_id_2_unit_type(unit_id id) noexcept {
    return id < first_case_id ? type_suite : type_case;
}

// Complete in <quill/test/framework.hpp>: a source that reads a unit's
// members includes it.
class test_unit;           // defined in <quill/test/framework.hpp>
class test_case;           // defined in <quill/test/framework.hpp>
class test_suite;          // defined in <quill/test/framework.hpp>
class master_test_suite_t; // defined in <quill/test/framework.hpp>
class decorator_list;

namespace decorator {
class base;
class collector_t;
} // namespace decorator

namespace framework::impl {
class framework_state;
} // namespace framework::impl

// Makes test units one by one (for test cases made from data).
class QUILL_SYMBOL_VISIBLE test_unit_generator {
public:
    // A new heap unit, owned by the framework from then on, or null when done.
    virtual test_unit* next() const = 0;
    virtual ~test_unit_generator() = default;
};

// A fixture attached to a unit by a decorator.
class QUILL_SYMBOL_VISIBLE test_unit_fixture {
public:
    virtual ~test_unit_fixture() = default;
    virtual void setup() = 0;    // before the unit runs
    virtual void teardown() = 0; // after it, also when it failed
};

using decorator_ptr = counted_ptr<decorator::base>;     // a decorator of a unit
using fixture_ptr = counted_ptr<test_unit_fixture>;     // a fixture of a unit
using generator_ptr = counted_ptr<test_unit_generator>; // a generator run at setup finalisation
// Asked before a unit runs; false skips it with the result's message.
using precondition_t = function<test_tools::assertion_result(unit_id)>;

} // namespace unit_test
} // namespace quill

#endif
