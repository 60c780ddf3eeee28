// Registration while the test module's static objects are built: each
// registrar adds a unit to the current automatic suite or opens or closes one.
#ifndef QUILL_TEST_TREE_AUTO_REGISTRATION_HPP
#define QUILL_TEST_TREE_AUTO_REGISTRATION_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <memory>

namespace quill::unit_test {

// A new test case for manual registration (see QUILL_TEST_CASE).
inline test_case* make_test_case(function<void()> const& body, cstring name, cstring file,
                                 std::size_t line) {
    return new test_case(name, file, line, body);
}
// A plain function, the body of every declared case: built in the library, so
// that a source of many cases does not compile the building once per case.
QUILL_TEST_DECL test_case* make_test_case(void (*body)(), cstring name, cstring file,
                                          std::size_t line);

namespace ut_detail {

struct QUILL_TEST_DECL auto_test_unit_registrar {
    auto_test_unit_registrar(test_case* tc, decorator::collector_t& decorators,
                             unsigned long expected_failures = 0);
    // Opens a suite, or reopens the current suite's child of that name.
    auto_test_unit_registrar(cstring name, cstring file, std::size_t line,
                             decorator::collector_t& decorators);
    auto_test_unit_registrar(test_unit_generator const& gen, decorator::collector_t& decorators);
    auto_test_unit_registrar(std::shared_ptr<test_unit_generator> gen,
                             decorator::collector_t& decorators);
    // Closes the current suite.
    explicit auto_test_unit_registrar(int);
};

// The fixture of test cases declared outside any fixture suite.
struct nil_t {};

} // namespace ut_detail
} // namespace quill::unit_test

#endif
