// The declarations of value-parameterised test cases, available wherever
// quill/test/unit_test.hpp is. Their data sources and the making of their
// instances are in quill/test/tree/parameterized.hpp (it needs the standard
// containers and streams), which a source declaring such cases includes; a
// declaration without it does not compile, and its first error names that
// header.
//
//   QUILL_PARAM_TEST_CASE(name, (parameters), source [, decorators]) { body }
//   QUILL_PARAM_FIXTURE_TEST_CASE(name, fixture, (parameters), source [, decorators]) { body }
#ifndef QUILL_TEST_TREE_PARAM_MACROS_HPP
#define QUILL_TEST_TREE_PARAM_MACROS_HPP

#include <quill/test/unit_test_suite.hpp>

namespace quill::unit_test {

// The data sources (quill/test/tree/parameterized.hpp), named here so that
// `namespace data = quill::unit_test::data;` compiles without them.
namespace data {}

namespace ut_detail {

// Included: true once quill/test/tree/parameterized.hpp is.
template <class>
struct parameterized_header {
    static constexpr bool included = false;
};

} // namespace ut_detail
} // namespace quill::unit_test

// The text of x after macro expansion.
#define QUILL_TEST_STRINGIZE_IMPL(x) #x
#define QUILL_TEST_STRINGIZE(x) QUILL_TEST_STRINGIZE_IMPL(x)

// The declarations take their arguments as one list, so that leaving out the
// decorators passes no empty variadic argument; the decorators land in a
// braced list, which takes the trailing comma of an empty last item.
#define QUILL_TEST_PARAM_ARG1_(a, ...) a
#define QUILL_TEST_PARAM_ARG2_(a, b, ...) b
#define QUILL_TEST_PARAM_ARG3_(a, b, c, ...) c
#define QUILL_TEST_PARAM_ARG4_(a, b, c, d, ...) d
#define QUILL_TEST_PARAM_AFTER3_(a, b, c, ...) __VA_ARGS__
#define QUILL_TEST_PARAM_AFTER4_(a, b, c, d, ...) __VA_ARGS__
#define QUILL_TEST_PARAM_DECORATORS_(rest)                                                         \
    { ::quill::unit_test::decorator::collector_t::instance() rest }

// Value-parameterised: the body is a member function of a class derived from
// the fixture, taking the parameters; one instance per row of the source.
//   QUILL_PARAM_TEST_CASE(name, (parameters), source [, decorators])
//   QUILL_PARAM_FIXTURE_TEST_CASE(name, fixture, (parameters), source [, decorators])
#define QUILL_PARAM_TEST_CASE(...)                                                                 \
    QUILL_TEST_PARAM_CASE_IMPL_(                                                                   \
        QUILL_TEST_PARAM_ARG1_(__VA_ARGS__, ), quill_auto_test_case_fixture,                       \
        QUILL_TEST_PARAM_ARG2_(__VA_ARGS__, ), QUILL_TEST_PARAM_ARG3_(__VA_ARGS__, ),              \
        QUILL_TEST_PARAM_DECORATORS_(QUILL_TEST_PARAM_AFTER3_(__VA_ARGS__, )))

// The same with a fixture class: (name, fixture, (parameters), source [, decorators]).
#define QUILL_PARAM_FIXTURE_TEST_CASE(...)                                                         \
    QUILL_TEST_PARAM_CASE_IMPL_(                                                                   \
        QUILL_TEST_PARAM_ARG1_(__VA_ARGS__, ), QUILL_TEST_PARAM_ARG2_(__VA_ARGS__, ),              \
        QUILL_TEST_PARAM_ARG3_(__VA_ARGS__, ), QUILL_TEST_PARAM_ARG4_(__VA_ARGS__, ),              \
        QUILL_TEST_PARAM_DECORATORS_(QUILL_TEST_PARAM_AFTER4_(__VA_ARGS__, )))

// What both value-parameterised forms expand to.
#define QUILL_TEST_PARAM_CASE_IMPL_(test_name, fixture_class, parameters, source, decorators)      \
    static_assert(::quill::unit_test::ut_detail::parameterized_header<void>::included,             \
                  "the parameterised test case '" QUILL_TEST_STRINGIZE(                            \
                      test_name) "' needs #include <quill/test/tree/parameterized.hpp> (value-"    \
                                 "parameterised cases and their data sources)");                   \
    struct QUILL_TEST_JOIN(quill_test_case_, test_name) : public fixture_class {                   \
        void test_method parameters;                                                               \
    };                                                                                             \
    [[maybe_unused]] static ::quill::unit_test::ut_detail::generated_suite_registrar               \
        QUILL_TEST_JOIN(quill_test_registrar_, test_name)(                                         \
            QUILL_TEST_STRINGIZE(test_name), __FILE__, __LINE__,                                   \
            ::quill::unit_test::ut_detail::make_param_generator<QUILL_TEST_JOIN(quill_test_case_,  \
                                                                                test_name)>(       \
                [] { return ::quill::unit_test::data::make(source); },                             \
                QUILL_TEST_STRINGIZE(test_name), QUILL_TEST_STRINGIZE(parameters), __FILE__,       \
                __LINE__),                                                                         \
            decorators);                                                                           \
    void QUILL_TEST_JOIN(quill_test_case_, test_name)::test_method parameters

#endif
