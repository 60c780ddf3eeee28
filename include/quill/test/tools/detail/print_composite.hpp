// Values made of other values: ranges print as {1, 2, 3}, pairs and tuples as
// (1, x), an optional as its value or "nullopt". Each element goes through
// print_log_value, so a composite prints when its elements do. The traits
// here also tell whether a type prints at all, for the places that show a
// value only when it can (the parameters of generated test cases).
//
// None of the standard headers of these types is included. A range is what a
// range-for walks: an array, or a type with begin() and end() members or
// found beside it. A pair, a tuple and an optional are the standard class
// templates of those names, told by the type's name as the compiler spells
// it; their parts are reached through their members (first and second,
// has_value() and *) and through the get<I> found beside a tuple.
#ifndef QUILL_TEST_TOOLS_DETAIL_PRINT_COMPOSITE_HPP
#define QUILL_TEST_TOOLS_DETAIL_PRINT_COMPOSITE_HPP

#include <quill/detail/meta.hpp>
#include <quill/test/utils/write_value.hpp>

#include <cstddef>
#include <iosfwd>

namespace quill {
namespace test_tools {
namespace tt_detail {

template <class T>
struct print_log_value;

// ---- the standard templates, by name ------------------------------------------

// `what` is the name of T without its template arguments, in namespace std
// (and any of its inline namespaces, as __1:: or __cxx11::).
template <class T>
constexpr bool is_std_named(char const* what) {
#if defined(__GNUC__) || defined(__clang__)
    char const* s = __PRETTY_FUNCTION__;
    char const key[] = "T = std::";
    for (; *s; ++s) {
        std::size_t k = 0;
        while (key[k] && s[k] == key[k])
            ++k;
        if (key[k])
            continue;
        s += k;
        while (s[0] == '_' && s[1] == '_') { // an inline namespace
            char const* n = s;
            while (*n && *n != ':' && *n != '<' && *n != ']' && *n != ';')
                ++n;
            if (n[0] != ':')
                break;
            s = n + 2;
        }
        std::size_t w = 0;
        while (what[w] && s[w] == what[w])
            ++w;
        return !what[w] && (s[w] == '<' || s[w] == ']' || s[w] == ';' || s[w] == '\0');
    }
#else
    static_cast<void>(what);
#endif
    return false;
}

// ---- ranges -------------------------------------------------------------------

namespace range_access {
// A range-for's begin and end: the members, or the functions found beside
// the type (these two only stop the search from reaching further out).
void begin() = delete;
void end() = delete;

template <class T, class = void>
struct has_members : meta::false_type {};
template <class T>
struct has_members<T, meta::void_t<decltype(meta::declval<T const&>().begin()),
                                   decltype(meta::declval<T const&>().end())>> : meta::true_type {};

template <class T, class = void>
struct has_free : meta::false_type {};
template <class T>
struct has_free<T, meta::void_t<decltype(begin(meta::declval<T const&>())),
                                decltype(end(meta::declval<T const&>()))>> : meta::true_type {};

template <class T>
decltype(auto) first(T const& t) {
    if constexpr (meta::is_array_v<T>)
        return *t;
    else if constexpr (has_members<T>::value)
        return *t.begin();
    else
        return *begin(t);
}
} // namespace range_access

template <class T, class = void>
struct is_range : meta::false_type {};
template <class T, std::size_t N>
struct is_range<T[N], void> : meta::true_type {};
template <class T>
struct is_range<T, meta::enable_if_t<meta::is_class_v<T> && (range_access::has_members<T>::value ||
                                                             range_access::has_free<T>::value)>>
    : meta::true_type {};

template <class T>
using range_element_t = meta::decay_t<decltype(range_access::first(meta::declval<T const&>()))>;

// ---- pairs, tuples and optionals ---------------------------------------------------

template <class T>
struct is_tuple : meta::false_type {};
template <template <class...> class TT, class... Ts>
struct is_tuple<TT<Ts...>>
    : meta::bool_constant<is_std_named<TT<Ts...>>("pair") || is_std_named<TT<Ts...>>("tuple")> {};

template <class T>
struct is_optional : meta::false_type {};
template <template <class...> class TT, class V>
struct is_optional<TT<V>> : meta::bool_constant<is_std_named<TT<V>>("optional")> {};

template <class T>
inline constexpr bool is_nullopt_v = meta::is_class_v<T>&& meta::is_empty_v<T>&&
    is_std_named<T>("nullopt_t");

// ---- what prints ----------------------------------------------------------------------

// The primary print_log_value carries a marker; a specialisation does not,
// and QUILL_TEST_DONT_PRINT_LOG_VALUE marks its own as printing nothing.
template <class T, class = void>
struct uses_default_printer : meta::false_type {};
template <class T>
struct uses_default_printer<T, meta::void_t<typename print_log_value<T>::quill_default_printer>>
    : meta::true_type {};
template <class T, class = void>
struct prints_nothing : meta::false_type {};
template <class T>
struct prints_nothing<T, meta::void_t<typename print_log_value<T>::quill_prints_nothing>>
    : meta::true_type {};

template <class T>
constexpr bool can_print();

template <class T>
struct all_parts_print;
template <template <class...> class TT, class... Ts>
struct all_parts_print<TT<Ts...>>
    : meta::bool_constant<(true && ... && can_print<meta::decay_t<Ts>>())> {};

// Composites the primary print_log_value prints element by element.
template <class T>
constexpr bool is_printable_composite() {
    if constexpr (is_range<T>::value)
        return can_print<range_element_t<T>>();
    else if constexpr (is_tuple<T>::value)
        return all_parts_print<T>::value;
    else if constexpr (is_optional<T>::value)
        return can_print<typename T::value_type>();
    else
        return is_nullopt_v<T>;
}

// Whether print_log_value<T> compiles (perhaps printing nothing).
template <class T>
constexpr bool can_print() {
    if constexpr (!uses_default_printer<T>::value)
        return true;
    else if constexpr (unit_test::ut_detail::is_writable<T>() || meta::is_enum_v<T>)
        return true;
    else
        return is_printable_composite<T>();
}

// Whether a value of T shows something in the log.
template <class T>
constexpr bool is_log_printable() {
    return !prints_nothing<T>::value && can_print<T>();
}

template <class T>
void print_element(std::ostream& os, T const& t) {
    print_log_value<T>()(os, t);
}

// A pair's or a tuple's parts; get<I> is the tuple's own, found beside it.
template <std::size_t>
void get() = delete;

template <std::size_t... I>
struct index_list {};
template <std::size_t N, std::size_t... I>
struct make_index_list : make_index_list<N - 1, N - 1, I...> {};
template <std::size_t... I>
struct make_index_list<0, I...> {
    using type = index_list<I...>;
};

template <class T, std::size_t I>
decltype(auto) part(T const& t) {
    if constexpr (is_std_named<T>("pair")) {
        if constexpr (I == 0)
            return (t.first);
        else
            return (t.second);
    } else {
        return get<I>(t);
    }
}

template <class T>
struct part_count;
template <template <class...> class TT, class... Ts>
struct part_count<TT<Ts...>> : meta::integral_constant<std::size_t, sizeof...(Ts)> {};

template <class T, std::size_t... I>
void print_tuple(std::ostream& os, T const& t, index_list<I...>) {
    using unit_test::ut_detail::insert;
    insert(os, '(');
    ((insert(os, I == 0 ? "" : ", "),
      print_element<meta::decay_t<decltype(part<T, I>(t))>>(os, part<T, I>(t))),
     ...);
    insert(os, ')');
}

template <class T>
void print_composite(std::ostream& os, T const& t) {
    using unit_test::ut_detail::insert;
    if constexpr (is_range<T>::value) {
        insert(os, '{');
        char const* separator = "";
        for (auto const& element : t) {
            insert(os, separator);
            print_element<range_element_t<T>>(os, element);
            separator = ", ";
        }
        insert(os, '}');
    } else if constexpr (is_tuple<T>::value) {
        print_tuple(os, t, typename make_index_list<part_count<T>::value>::type());
    } else if constexpr (is_optional<T>::value) {
        if (t.has_value())
            print_element<typename T::value_type>(os, *t);
        else
            insert(os, "nullopt");
    } else {
        insert(os, "nullopt");
    }
}

} // namespace tt_detail
} // namespace test_tools
} // namespace quill

#endif
