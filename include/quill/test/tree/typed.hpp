// Typed test cases: one declaration, one test case per type of a list. The
// declaration makes a suite named after it, holding a case per type.
//
//   QUILL_TYPED_TEST_CASE(sizes, T, (int, long, std::string)) { T value{}; ... }
//       cases sizes/int, sizes/long, sizes/std_string
//
//   using integers = std::tuple<short, int, long>;   // or quill::unit_test::type_list<...>
//   QUILL_TYPED_TEST_CASE(widths, T, integers) { ... }
//       cases widths/short, widths/int, widths/long
//
// The types are listed in parentheses, or named by a std::tuple or a
// quill::unit_test::type_list (also as the only entry of a parenthesised
// list). Anything else in place of a named list, and a list that names a
// type twice, is refused at compile time with a message naming the
// declaration.
//
// The deferred form defines the case template once (outside any suite, or
// in a header) and instantiates it for lists elsewhere, each instantiation a
// suite of the template's name in the automatic suite around it:
//
//   QUILL_TYPED_TEST_CASE_TEMPLATE(round_trip, T) { ... }
//   QUILL_AUTO_TEST_SUITE(integers)
//   QUILL_TYPED_TEST_CASE_INSTANTIATE(round_trip, (short, int))   // integers/round_trip/short ...
//   QUILL_AUTO_TEST_SUITE_END()
//
// The fixture forms take a fixture class template instantiated with the
// type (the body reaches its members through this->); the case of a form
// without one has the fixture of the suite it is declared in. The optional
// last argument is a decorator expression, applied to every instance.
#ifndef QUILL_TEST_TREE_TYPED_HPP
#define QUILL_TEST_TREE_TYPED_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/meta.hpp>
#include <quill/test/tree/counted_ptr.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/test_unit_fwd.hpp>
#include <quill/test/unit_test_suite.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>

// std::tuple by name only: the header of a test source stays small.
#if defined(__GLIBCXX__)
// clang-format off
namespace std _GLIBCXX_VISIBILITY(default) {
_GLIBCXX_BEGIN_NAMESPACE_VERSION
template <typename...>
class tuple;
_GLIBCXX_END_NAMESPACE_VERSION
} // namespace std
// clang-format on
#else
#include <tuple>
#endif

namespace quill::unit_test {

// A list of types for typed test cases.
template <class... Ts>
struct type_list {};

namespace ut_detail {

// Adds a suite of the declaration's name to the current automatic suite and
// the generator of its instances to that suite; the decorators gathered for
// the declaration go to every instance.
struct QUILL_TEST_DECL generated_suite_registrar {
    generated_suite_registrar(cstring name, cstring file, std::size_t line, generator_ptr gen,
                              decorator::collector_t& decorators);
};

// What one type of a typed case is made of: its body, its fixture (null
// when it has none) and the compiler's text naming the type.
struct typed_case_entry {
    void (*body)();
    fixture_ptr (*fixture)();
    char const* (*type_text)();
};

// The cases of `entries`, named after the entries of `written_list` ("(int,
// std::string)") when it has one per type, else after the types.
QUILL_TEST_DECL generator_ptr make_typed_generator(cstring written_list,
                                                   typed_case_entry const* entries,
                                                   std::size_t count, cstring file,
                                                   std::size_t line);

template <class T>
char const* type_text() {
#if defined(_MSC_VER) && !defined(__clang__)
    return __FUNCSIG__;
#else
    return __PRETTY_FUNCTION__;
#endif
}

// The types a named list holds.
template <class L>
struct named_types {
    static constexpr bool is_list = false;
    using type = type_list<>;
};
template <class... Ts>
struct named_types<type_list<Ts...>> {
    static constexpr bool is_list = true;
    using type = type_list<Ts...>;
};
template <class... Ts>
struct named_types<std::tuple<Ts...>> {
    static constexpr bool is_list = true;
    using type = type_list<Ts...>;
};

template <class... Ts>
struct distinct_types : meta::true_type {};
template <class T, class... Rest>
struct distinct_types<T, Rest...>
    : meta::bool_constant<(!meta::is_same_v<T, Rest> && ...) && distinct_types<Rest...>::value> {};

template <class L>
struct list_facts;
template <class... Ts>
struct list_facts<type_list<Ts...>> {
    static constexpr bool distinct = distinct_types<Ts...>::value;
};

// The list a declaration gives, spelled as a function type: `void(A, B)`
// for "(A, B)", `void(named_list, L)` for a list named without parentheses.
struct named_list;
template <class Signature>
struct declared_types;
template <class... Ts>
struct declared_types<void(Ts...)> {
    static constexpr bool is_list = true;
    static constexpr bool written = true; // the text names each type
    using type = type_list<Ts...>;
};
template <class T>
struct declared_types<void(T)> {
    static constexpr bool is_list = true;
    static constexpr bool written = !named_types<T>::is_list;
    using type =
        meta::conditional_t<named_types<T>::is_list, typename named_types<T>::type, type_list<T>>;
};
template <class L>
struct declared_types<void(named_list, L)> {
    static constexpr bool is_list = named_types<L>::is_list;
    static constexpr bool written = false;
    using type = typename named_types<L>::type;
};
template <class Signature>
inline constexpr bool declared_distinct_v =
    list_facts<typename declared_types<Signature>::type>::distinct;

template <class C>
inline constexpr bool typed_has_fixture_v = !meta::is_base_of_v<nil_t, C>;

template <class C>
void run_typed_case() {
    if constexpr (typed_has_fixture_v<C>)
        case_fixture<C, C>::run_body();
    else
        case_fixture<C, nil_t>::run_body();
}

template <class C>
fixture_ptr typed_case_fixture() {
    return fixture_ptr(case_fixture<C, C>::instance());
}

template <class C>
constexpr fixture_ptr (*typed_fixture_of())() {
    if constexpr (typed_has_fixture_v<C>)
        return &typed_case_fixture<C>;
    else
        return nullptr;
}

template <template <class> class C, class... Ts>
struct typed_cases {
    static constexpr typed_case_entry entries[sizeof...(Ts) + 1] = {
        {&run_typed_case<C<Ts>>, typed_fixture_of<C<Ts>>(), &type_text<Ts>}...,
        {nullptr, nullptr, nullptr}};
};

template <template <class> class C, class... Ts>
generator_ptr typed_generator(type_list<Ts...>, cstring written_list, cstring file,
                              std::size_t line) {
    return make_typed_generator(written_list, typed_cases<C, Ts...>::entries, sizeof...(Ts), file,
                                line);
}

} // namespace ut_detail
} // namespace quill::unit_test

// The declarations take their arguments as one list, so that leaving out the
// decorators passes no empty variadic argument; the decorators land in a
// braced list, which takes the trailing comma of an empty last item.
#define QUILL_TEST_TYPED_ARG1_(a, ...) a
#define QUILL_TEST_TYPED_ARG2_(a, b, ...) b
#define QUILL_TEST_TYPED_ARG3_(a, b, c, ...) c
#define QUILL_TEST_TYPED_ARG4_(a, b, c, d, ...) d
#define QUILL_TEST_TYPED_AFTER2_(a, b, ...) __VA_ARGS__
#define QUILL_TEST_TYPED_AFTER3_(a, b, c, ...) __VA_ARGS__
#define QUILL_TEST_TYPED_AFTER4_(a, b, c, d, ...) __VA_ARGS__
// The decorators travel in parentheses, which keep their commas together.
#define QUILL_TEST_TYPED_DECORATORS_(rest) (rest)

// 1 when x is in parentheses, else 0.
#define QUILL_TEST_PAREN_PROBE_(...) ~, 1
#define QUILL_TEST_SECOND_(a, b, ...) b
#define QUILL_TEST_SECOND_OF_(...) QUILL_TEST_SECOND_(__VA_ARGS__)
#define QUILL_TEST_IS_PAREN_(x) QUILL_TEST_SECOND_OF_(QUILL_TEST_PAREN_PROBE_ x, 0, )

// The declared list as a function type (see declared_types).
#define QUILL_TEST_TYPES_SIGNATURE_1(types) void types
#define QUILL_TEST_TYPES_SIGNATURE_0(types) void(::quill::unit_test::ut_detail::named_list, types)
#define QUILL_TEST_TYPES_SIGNATURE_(types)                                                         \
    QUILL_TEST_JOIN(QUILL_TEST_TYPES_SIGNATURE_, QUILL_TEST_IS_PAREN_(types))(types)
#define QUILL_TEST_TYPES_(types)                                                                   \
    ::quill::unit_test::ut_detail::declared_types<QUILL_TEST_TYPES_SIGNATURE_(types)>

// The compile-time refusals, naming the declaration.
#define QUILL_TEST_TYPES_CHECK_(declaration, types)                                                \
    static_assert(QUILL_TEST_TYPES_(types)::is_list,                                               \
                  declaration ": " #types " is not a type list: name a std::tuple<...> or a "      \
                              "quill::unit_test::type_list<...>, or list the types in "            \
                              "parentheses");                                                      \
    static_assert(                                                                                 \
        ::quill::unit_test::ut_detail::declared_distinct_v<QUILL_TEST_TYPES_SIGNATURE_(types)>,    \
        declaration ": the type list " #types " names a type more than once")

// The suite of a case template's instances for the types.
#define QUILL_TEST_TYPED_REGISTRAR_(test_name, types, decorators)                                  \
    [[maybe_unused]] static ::quill::unit_test::ut_detail::generated_suite_registrar               \
    QUILL_TEST_JOIN(quill_test_registrar_, test_name)(                                             \
        QUILL_TEST_STRINGIZE_(test_name), __FILE__, __LINE__,                                      \
        ::quill::unit_test::ut_detail::typed_generator<QUILL_TEST_JOIN(quill_test_case_,           \
                                                                       test_name)>(                \
            typename QUILL_TEST_TYPES_(types)::type(),                                             \
            QUILL_TEST_TYPES_(types)::written ? QUILL_TEST_STRINGIZE_(types) : "", __FILE__,       \
            __LINE__),                                                                             \
        {::quill::unit_test::decorator::collector_t::instance() QUILL_TEST_UNPAREN_ decorators})

// The class template stays in this file: its base may be a fixture of an
// unnamed namespace.
#define QUILL_TEST_TYPED_TEMPLATE_(test_name, base, type_name)                                     \
    namespace {                                                                                    \
    template <class type_name>                                                                     \
    struct QUILL_TEST_JOIN(quill_test_case_, test_name) : public base {                            \
        void test_method();                                                                        \
    };                                                                                             \
    }

// What the typed forms expand to: the checks of the list, the case
// template, its registration and the head of its body.
#define QUILL_TEST_TYPED_CASE_IMPL_(declaration, test_name, base, type_name, types, decorators)    \
    QUILL_TEST_TYPES_CHECK_(declaration "(" QUILL_TEST_STRINGIZE_(test_name) ")", types);          \
    QUILL_TEST_TYPED_TEMPLATE_(test_name, base, type_name)                                         \
    QUILL_TEST_TYPED_REGISTRAR_(test_name, types, decorators);                                     \
    template <class type_name>                                                                     \
    void QUILL_TEST_JOIN(quill_test_case_, test_name)<type_name>::test_method()

// Type-parameterised: the body is a member function of a class template over
// the type, derived from the fixture template instantiated with it or from
// the suite's fixture.
//   QUILL_TYPED_TEST_CASE(name, T, types [, decorators])
#define QUILL_TYPED_TEST_CASE(...)                                                                 \
    QUILL_TEST_TYPED_CASE_IMPL_(                                                                   \
        "QUILL_TYPED_TEST_CASE", QUILL_TEST_TYPED_ARG1_(__VA_ARGS__, ),                            \
        quill_auto_test_case_fixture, QUILL_TEST_TYPED_ARG2_(__VA_ARGS__, ),                       \
        QUILL_TEST_TYPED_ARG3_(__VA_ARGS__, ),                                                     \
        QUILL_TEST_TYPED_DECORATORS_(QUILL_TEST_TYPED_AFTER3_(__VA_ARGS__, )))

// The same with a fixture class template: (name, fixture_template, T, types [, decorators]).
#define QUILL_TYPED_FIXTURE_TEST_CASE(...)                                                         \
    QUILL_TEST_TYPED_CASE_IMPL_(                                                                   \
        "QUILL_TYPED_FIXTURE_TEST_CASE", QUILL_TEST_TYPED_ARG1_(__VA_ARGS__, ),                    \
        QUILL_TEST_TYPED_ARG2_(__VA_ARGS__, ) < QUILL_TEST_TYPED_ARG3_(__VA_ARGS__, ) >,           \
        QUILL_TEST_TYPED_ARG3_(__VA_ARGS__, ), QUILL_TEST_TYPED_ARG4_(__VA_ARGS__, ),              \
        QUILL_TEST_TYPED_DECORATORS_(QUILL_TEST_TYPED_AFTER4_(__VA_ARGS__, )))

// The deferred form: a case template, instantiated later by
// QUILL_TYPED_TEST_CASE_INSTANTIATE.
//   QUILL_TYPED_TEST_CASE_TEMPLATE(name, T)
//   QUILL_TYPED_FIXTURE_TEST_CASE_TEMPLATE(name, fixture_template, T)
#define QUILL_TYPED_TEST_CASE_TEMPLATE(test_name, type_name)                                       \
    QUILL_TEST_TYPED_TEMPLATE_(test_name, quill_auto_test_case_fixture, type_name)                 \
    template <class type_name>                                                                     \
    void QUILL_TEST_JOIN(quill_test_case_, test_name)<type_name>::test_method()
#define QUILL_TYPED_FIXTURE_TEST_CASE_TEMPLATE(test_name, fixture_template, type_name)             \
    QUILL_TEST_TYPED_TEMPLATE_(test_name, fixture_template<type_name>, type_name)                  \
    template <class type_name>                                                                     \
    void QUILL_TEST_JOIN(quill_test_case_, test_name)<type_name>::test_method()

// A suite of the template's name with one case per type: (name, types [, decorators]),
// written without a semicolon after it.
#define QUILL_TYPED_TEST_CASE_INSTANTIATE(...)                                                     \
    QUILL_TEST_TYPED_INSTANTIATE_IMPL_(                                                            \
        QUILL_TEST_TYPED_ARG1_(__VA_ARGS__, ), QUILL_TEST_TYPED_ARG2_(__VA_ARGS__, ),              \
        QUILL_TEST_TYPED_DECORATORS_(QUILL_TEST_TYPED_AFTER2_(__VA_ARGS__, )))
#define QUILL_TEST_TYPED_INSTANTIATE_IMPL_(test_name, types, decorators)                           \
    QUILL_TEST_TYPES_CHECK_(                                                                       \
        "QUILL_TYPED_TEST_CASE_INSTANTIATE(" QUILL_TEST_STRINGIZE_(test_name) ")", types);         \
    QUILL_TEST_TYPED_REGISTRAR_(test_name, types, decorators);

#endif
