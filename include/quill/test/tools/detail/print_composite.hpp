// Values made of other values: ranges print as {1, 2, 3}, pairs and tuples as
// (1, x), an optional as its value or "nullopt". Each element goes through
// print_log_value, so a composite prints when its elements do. The traits
// here also tell whether a type prints at all, for the places that show a
// value only when it can (the parameters of generated test cases).
#ifndef QUILL_TEST_TOOLS_DETAIL_PRINT_COMPOSITE_HPP
#define QUILL_TEST_TOOLS_DETAIL_PRINT_COMPOSITE_HPP

#include <cstddef>
#include <iterator>
#include <optional>
#include <ostream>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quill {
namespace test_tools {
namespace tt_detail {

template <class T>
struct print_log_value;

template <class T, class = void>
struct has_stream_operator : std::false_type {};
template <class T>
struct has_stream_operator<
    T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<T const&>())>>
    : std::true_type {};

namespace range_access {
using std::begin;
using std::end;
template <class T>
auto begin_of(T const& t) -> decltype(begin(t)) {
    return begin(t);
}
template <class T>
auto end_of(T const& t) -> decltype(end(t)) {
    return end(t);
}
} // namespace range_access

template <class T, class = void>
struct is_range : std::false_type {};
template <class T>
struct is_range<T, std::void_t<decltype(range_access::begin_of(std::declval<T const&>()) !=
                                        range_access::end_of(std::declval<T const&>()))>>
    : std::true_type {};

template <class T>
using range_element_t = std::decay_t<decltype(*range_access::begin_of(std::declval<T const&>()))>;

template <class T>
struct is_tuple : std::false_type {};
template <class A, class B>
struct is_tuple<std::pair<A, B>> : std::true_type {};
template <class... Ts>
struct is_tuple<std::tuple<Ts...>> : std::true_type {};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// The primary print_log_value carries a marker; a specialisation does not,
// and QUILL_TEST_DONT_PRINT_LOG_VALUE marks its own as printing nothing.
template <class T, class = void>
struct uses_default_printer : std::false_type {};
template <class T>
struct uses_default_printer<T, std::void_t<typename print_log_value<T>::quill_default_printer>>
    : std::true_type {};
template <class T, class = void>
struct prints_nothing : std::false_type {};
template <class T>
struct prints_nothing<T, std::void_t<typename print_log_value<T>::quill_prints_nothing>>
    : std::true_type {};

template <class T>
constexpr bool can_print();

template <class Tuple, std::size_t... I>
constexpr bool all_can_print(std::index_sequence<I...>) {
    return (true && ... && can_print<std::decay_t<std::tuple_element_t<I, Tuple>>>());
}

// Composites the primary print_log_value prints element by element.
template <class T>
constexpr bool is_printable_composite() {
    if constexpr (is_range<T>::value)
        return can_print<range_element_t<T>>();
    else if constexpr (is_tuple<T>::value)
        return all_can_print<T>(std::make_index_sequence<std::tuple_size<T>::value>());
    else if constexpr (is_optional<T>::value)
        return can_print<typename T::value_type>();
    else
        return std::is_same<T, std::nullopt_t>::value;
}

// Whether print_log_value<T> compiles (perhaps printing nothing).
template <class T>
constexpr bool can_print() {
    if constexpr (!uses_default_printer<T>::value)
        return true;
    else if constexpr (std::is_same<T, std::nullptr_t>::value || has_stream_operator<T>::value ||
                       std::is_enum<T>::value)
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

template <class T>
void print_composite(std::ostream& os, T const& t) {
    if constexpr (is_range<T>::value) {
        os << '{';
        char const* separator = "";
        for (auto const& element : t) {
            os << separator;
            print_element<range_element_t<T>>(os, element);
            separator = ", ";
        }
        os << '}';
    } else if constexpr (is_tuple<T>::value) {
        os << '(';
        std::apply(
            [&os](auto const&... elements) {
                [[maybe_unused]] char const* separator = "";
                ((os << separator, print_element<std::decay_t<decltype(elements)>>(os, elements),
                  separator = ", "),
                 ...);
            },
            t);
        os << ')';
    } else if constexpr (is_optional<T>::value) {
        if (t)
            print_element<typename T::value_type>(os, *t);
        else
            os << "nullopt";
    } else {
        os << "nullopt";
    }
}

} // namespace tt_detail
} // namespace test_tools
} // namespace quill

#endif
