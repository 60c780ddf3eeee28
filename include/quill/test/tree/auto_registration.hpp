// Registration while the test module's static objects are built: each
// registrar adds a unit to the current automatic suite or opens or closes one.
#ifndef QUILL_TEST_TREE_AUTO_REGISTRATION_HPP
#define QUILL_TEST_TREE_AUTO_REGISTRATION_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/test_unit_fwd.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>

namespace quill::unit_test {

// A new test case for manual registration (see QUILL_TEST_CASE); built in
// the library, so that a source of many cases does not compile the building
// once per case. The plain function form is the body of every declared case.
QUILL_TEST_DECL test_case* make_test_case(function<void()> const& body, cstring name, cstring file,
                                          std::size_t line);
QUILL_TEST_DECL test_case* make_test_case(void (*body)(), cstring name, cstring file,
                                          std::size_t line);

namespace ut_detail {

// A declared test case as the compiler lays it out: the registration builds
// the case from it in the library, so that a declaration costs its source a
// constant and one call at static initialisation.
struct case_declaration {
    void (*body)();
    char const* name;
    char const* file;
    std::size_t line;
};

// The start of a declaration's decorator list when the case has no fixture:
// `no_decorators() * d * ...` is the collector holding them.
struct no_decorators {
    decorator::collector_t& operator*(decorator::base const& d) const {
        return decorator::collector_t::instance() * d;
    }
};

// The decorators a case declaration hands over: none, or the collector's.
class case_decorators {
public:
    case_decorators(no_decorators) noexcept {}
    case_decorators(decorator::collector_t& decorators) noexcept : m_list(&decorators) {}
    // A fixture case's start (see unit_test_suite.hpp) attaches its fixture.
    template <class Start, class = decltype(&Start::attach)>
    case_decorators(Start const&) : m_list(&Start::attach(decorator::collector_t::instance())) {}

    decorator::collector_t* list() const noexcept { return m_list; } // null: none

private:
    decorator::collector_t* m_list = nullptr;
};

struct QUILL_TEST_DECL auto_test_unit_registrar {
    // Adds the declared case, with its decorators.
    auto_test_unit_registrar(case_declaration const& tc, case_decorators decorators);
    auto_test_unit_registrar(test_case* tc, decorator::collector_t& decorators,
                             unsigned long expected_failures = 0);
    // Opens a suite, or reopens the current suite's child of that name.
    auto_test_unit_registrar(cstring name, cstring file, std::size_t line,
                             decorator::collector_t& decorators);
    auto_test_unit_registrar(test_unit_generator const& gen, decorator::collector_t& decorators);
    auto_test_unit_registrar(generator_ptr gen, decorator::collector_t& decorators);
    // Closes the current suite.
    explicit auto_test_unit_registrar(int);
};

// The fixture of test cases declared outside any fixture suite.
struct nil_t {};

} // namespace ut_detail
} // namespace quill::unit_test

#endif
