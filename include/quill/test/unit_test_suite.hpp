// Declaring test cases, suites, fixtures and decorators.
//
//   QUILL_AUTO_TEST_SUITE(parser, * quill::unit_test::label("fast"))
//   QUILL_AUTO_TEST_CASE(empty_input, * quill::unit_test::timeout(2)) { ... }
//   QUILL_AUTO_TEST_SUITE_END()
//
// The optional last argument of the declaration macros is a decorator
// expression: `* decorator * decorator ...`.
//
// This header names the tree's classes without defining them, so that a
// source of test cases does not compile the tree and the framework. The
// manual forms QUILL_TEST_CASE and QUILL_TEST_SUITE, used in an initialisation
// function, build units: a source using them includes quill/test/framework.hpp
// (which has the tree) itself.
#ifndef QUILL_TEST_UNIT_TEST_SUITE_HPP
#define QUILL_TEST_UNIT_TEST_SUITE_HPP

#include <quill/test/tree/auto_registration.hpp>
#include <quill/test/tree/counted_ptr.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/fixture.hpp>
#include <quill/test/tree/fixture_access.hpp>
#include <quill/test/tree/global_fixture.hpp>
#include <quill/test/tree/subcase.hpp>
#include <quill/test/tree/test_unit_fwd.hpp>

#include <quill/detail/meta.hpp>

// a and b pasted into one token after macro expansion; a name unique to the line.
#define QUILL_TEST_JOIN_IMPL(a, b) a##b
#define QUILL_TEST_JOIN(a, b) QUILL_TEST_JOIN_IMPL(a, b)
#define QUILL_TEST_UNIQUE_NAME(prefix) QUILL_TEST_JOIN(prefix, __LINE__)

// Manual registration, inside an initialisation function (needs
// quill/test/framework.hpp).
#define QUILL_TEST_CASE(test_function)                                                             \
    ::quill::unit_test::make_test_case((test_function), #test_function, __FILE__, __LINE__)
#define QUILL_TEST_SUITE(suite_name)                                                               \
    (new ::quill::unit_test::test_suite((suite_name), __FILE__, __LINE__))

// Decorators for the next unit declared.
#define QUILL_TEST_DECORATOR(...)                                                                  \
    [[maybe_unused]] static ::quill::unit_test::decorator::collector_t& QUILL_TEST_UNIQUE_NAME(    \
        quill_test_decorator_) = (__VA_ARGS__);

// The declaration macros take their arguments as one list, so that leaving
// out the decorators passes no empty variadic argument (which C++17 does not
// allow). Each list gets an empty last item: the decorators then come out
// with a trailing comma, in parentheses, and land in a braced list, which
// accepts it.
#define QUILL_TEST_ARG1_(a, ...) a
#define QUILL_TEST_ARG2_(a, b, ...) b
#define QUILL_TEST_AFTER1_(a, ...) (__VA_ARGS__)
#define QUILL_TEST_AFTER2_(a, b, ...) (__VA_ARGS__)
#define QUILL_TEST_UNPAREN_(...) __VA_ARGS__
#define QUILL_TEST_STRINGIZE_(x) QUILL_TEST_STRINGIZE_IMPL_(x)
#define QUILL_TEST_STRINGIZE_IMPL_(x) #x

// Suites. A suite opened again (here or in another file) is the same suite.
#define QUILL_AUTO_TEST_SUITE(...)                                                                 \
    QUILL_TEST_SUITE_IMPL_(QUILL_TEST_ARG1_(__VA_ARGS__, ), QUILL_TEST_AFTER1_(__VA_ARGS__, ))

// A suite whose test cases get the fixture class: (suite_name, fixture [, decorators]).
#define QUILL_FIXTURE_TEST_SUITE(...)                                                              \
    QUILL_TEST_SUITE_IMPL_(QUILL_TEST_ARG1_(__VA_ARGS__, ), QUILL_TEST_AFTER2_(__VA_ARGS__, ))     \
    using quill_auto_test_case_fixture = QUILL_TEST_ARG2_(__VA_ARGS__, );

// The C++ names made here never are the unit's own name, which may well be
// the name of the class or function under test.
#define QUILL_TEST_SUITE_IMPL_(suite_name, decorators)                                             \
    namespace QUILL_TEST_JOIN(quill_test_suite_, suite_name) {                                     \
        [[maybe_unused]] static ::quill::unit_test::ut_detail::auto_test_unit_registrar            \
            QUILL_TEST_UNIQUE_NAME(quill_test_suite_registrar_)(                                   \
                QUILL_TEST_STRINGIZE_(suite_name), __FILE__, __LINE__,                             \
                {::quill::unit_test::decorator::collector_t::instance()                            \
                     QUILL_TEST_UNPAREN_ decorators});

// Closes the suite opened last.
#define QUILL_AUTO_TEST_SUITE_END()                                                                \
    [[maybe_unused]] static ::quill::unit_test::ut_detail::auto_test_unit_registrar                \
        QUILL_TEST_UNIQUE_NAME(quill_test_suite_end_)(1);                                          \
    }

// Test cases. The fixture form runs the body as a member function of a class
// derived from the fixture. The object is the case's own fixture: built and
// set up before the body, torn down and destroyed after it however the body
// ends (a failed requirement, an exception, a system error).
#define QUILL_FIXTURE_TEST_CASE(...)                                                               \
    QUILL_TEST_CASE_IMPL_(QUILL_TEST_ARG1_(__VA_ARGS__, ), QUILL_TEST_ARG2_(__VA_ARGS__, ),        \
                          QUILL_TEST_AFTER2_(__VA_ARGS__, ))

// A test case with the enclosing suite's fixture, if any: (name [, decorators]).
#define QUILL_AUTO_TEST_CASE(...)                                                                  \
    QUILL_TEST_CASE_IMPL_(QUILL_TEST_ARG1_(__VA_ARGS__, ), quill_auto_test_case_fixture,           \
                          QUILL_TEST_AFTER1_(__VA_ARGS__, ))

// What both test case forms expand to.
#define QUILL_TEST_CASE_IMPL_(test_name, fixture_class, decorators)                                \
    struct QUILL_TEST_JOIN(quill_test_case_, test_name) : public fixture_class {                   \
        void test_method();                                                                        \
    };                                                                                             \
    static void QUILL_TEST_JOIN(quill_test_invoker_, test_name)() {                                \
        ::quill::unit_test::ut_detail::run_case_body<QUILL_TEST_JOIN(quill_test_case_, test_name), \
                                                     fixture_class>();                             \
    }                                                                                              \
    static constexpr ::quill::unit_test::ut_detail::case_declaration QUILL_TEST_JOIN(              \
        quill_test_declaration_, test_name){&QUILL_TEST_JOIN(quill_test_invoker_, test_name),      \
                                            QUILL_TEST_STRINGIZE_(test_name), __FILE__, __LINE__}; \
    [[maybe_unused]] static ::quill::unit_test::ut_detail::auto_test_unit_registrar                \
        QUILL_TEST_JOIN(quill_test_registrar_, test_name)(                                         \
            QUILL_TEST_JOIN(quill_test_declaration_, test_name),                                   \
            {::quill::unit_test::ut_detail::case_start<                                            \
                QUILL_TEST_JOIN(quill_test_case_, test_name), fixture_class>()                     \
                 QUILL_TEST_UNPAREN_ decorators});                                                 \
    void QUILL_TEST_JOIN(quill_test_case_, test_name)::test_method()

// A Fixture lives from the run's start to its end.
#define QUILL_GLOBAL_FIXTURE(fixture_class)                                                        \
    [[maybe_unused]] static ::quill::unit_test::ut_detail::global_fixture_impl<fixture_class>      \
    QUILL_TEST_UNIQUE_NAME(quill_global_fixture_)

namespace quill::unit_test::ut_detail {

// The object of a fixture test case T (derived from Fixture): one per case,
// set up and torn down by the run loop around the body, so that teardown()
// and the destructor run however the body ends. A case without a fixture
// builds its T on the spot.
template <class T, class Fixture>
class case_fixture : public test_unit_fixture {
public:
    static counted_ptr<case_fixture> const& instance() {
        static counted_ptr<case_fixture> const fixture = make_counted<case_fixture>();
        return fixture;
    }

    static decorator::collector_t& attach(decorator::collector_t& decorators) {
        if constexpr (meta::is_same_v<Fixture, nil_t>)
            return decorators;
        else
            return decorators * decorator::fixture_t(instance());
    }

    static void run_body() {
        run_with([](T& t) { t.test_method(); });
    }

    // `call(object)`: for bodies that take arguments (parameterised cases).
    template <class Call>
    static void run_with(Call const& call) {
        if constexpr (meta::is_same_v<Fixture, nil_t>) {
            T t;
            call(t);
        } else {
            call(instance()->m_object.get());
        }
    }

    void setup() override { m_object.setup(); }
    void teardown() override { m_object.teardown(); }

private:
    fixture_object<T> m_object;
};

// What a case declaration calls: a case without a fixture never instantiates
// case_fixture (a source of many cases would pay for each).
template <class T, class Fixture>
void run_case_body() {
    if constexpr (meta::is_same_v<Fixture, nil_t>) {
        T t;
        t.test_method();
    } else {
        case_fixture<T, Fixture>::run_body();
    }
}

// The start of a fixture case's decorator list: the case's fixture first,
// then the declared decorators.
template <class T, class Fixture>
struct fixture_case_start {
    static decorator::collector_t& attach(decorator::collector_t& decorators) {
        return case_fixture<T, Fixture>::attach(decorators);
    }
    decorator::collector_t& operator*(decorator::base const& d) const {
        return attach(decorator::collector_t::instance()) * d;
    }
};

// What a case declaration starts its decorator list with: a case without a
// fixture instantiates no function of its own here.
template <class T, class Fixture>
struct case_start_of {
    using type = fixture_case_start<T, Fixture>;
};
template <class T>
struct case_start_of<T, nil_t> {
    using type = no_decorators;
};
template <class T, class Fixture>
using case_start = typename case_start_of<T, Fixture>::type;

} // namespace quill::unit_test::ut_detail

// Test cases outside any fixture suite have no fixture.
using quill_auto_test_case_fixture = ::quill::unit_test::ut_detail::nil_t;

#endif
