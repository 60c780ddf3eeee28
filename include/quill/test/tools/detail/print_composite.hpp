// Values made of other values: ranges print as {1, 2, 3}, pairs and tuples as
// (1, x), an optional as its value or "nullopt". Each element goes through
// print_log_value, so a composite prints when its elements do. The traits
// here also tell whether a type prints at all, for the places that show a
// value only when it can (the parameters of generated test cases).
//
// None of the standard headers of these types is included: each is told by
// its shape. A range is what a range-for walks: an array, or a type with
// begin() and end() members or found beside it. A pair has first_type,
// second_type, first and second; a tuple is a class template whose get<I>,
// found beside it, yields each of its type arguments in turn (and which has
// no index(), as a variant has); an optional has value_type, has_value(),
// value(), reset() and *, and no error(), as an expected has.
#ifndef QUILL_TEST_TOOLS_DETAIL_PRINT_COMPOSITE_HPP
#define QUILL_TEST_TOOLS_DETAIL_PRINT_COMPOSITE_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/meta.hpp>
#include <quill/test/utils/write_value.hpp>

#include <cstddef>
#include <iosfwd>

namespace quill {
namespace test_tools {
namespace tt_detail {

template <class T>
struct print_log_value;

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

// The number of elements, where a range tells it without being walked.
template <class T, class = void>
struct is_sized_range : meta::false_type {};
template <class T, std::size_t N>
struct is_sized_range<T[N], void> : meta::true_type {};
template <class T>
struct is_sized_range<
    T, meta::void_t<decltype(static_cast<std::size_t>(meta::declval<T const&>().size()))>>
    : meta::true_type {};

template <class T>
std::size_t range_size(T const& t) {
    if constexpr (meta::is_array_v<T>)
        return sizeof(T) / sizeof(t[0]);
    else
        return static_cast<std::size_t>(t.size());
}

// A long range shows its first and last elements only, and how many it
// leaves out between them; one whose size is unknown (perhaps endless) only
// its first ones.
inline constexpr std::size_t range_head = 256;
inline constexpr std::size_t range_tail = 256;

// ---- pairs, tuples and optionals ---------------------------------------------------

template <class T, class = void>
struct is_pair : meta::false_type {};
template <class T>
struct is_pair<T, meta::void_t<typename T::first_type, typename T::second_type,
                               decltype(meta::declval<T const&>().first),
                               decltype(meta::declval<T const&>().second)>> : meta::true_type {};

// A tuple's parts; get<I> is the tuple's own, found beside it.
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

template <std::size_t I, class T, class... Ts>
struct type_at : type_at<I - 1, Ts...> {};
template <class T, class... Ts>
struct type_at<0, T, Ts...> : meta::type_identity<T> {};

template <class T, std::size_t I, class = void>
inline constexpr bool has_get_v = false;
template <class T, std::size_t I>
inline constexpr bool has_get_v<T, I, meta::void_t<decltype(get<I>(meta::declval<T const&>()))>> =
    true;

template <class T, std::size_t I, class Part>
constexpr bool gets_part() {
    if constexpr (has_get_v<T, I>)
        return meta::is_same_v<decltype(get<I>(meta::declval<T const&>())), Part const&>;
    else
        return false;
}

template <class T, class = void>
struct has_index : meta::false_type {};
template <class T>
struct has_index<T, meta::void_t<decltype(meta::declval<T const&>().index())>> : meta::true_type {};

template <class T, class List>
struct tuple_shaped;
template <template <class...> class TT, class... Ts, std::size_t... I>
struct tuple_shaped<TT<Ts...>, index_list<I...>>
    : meta::bool_constant<(true && ... &&
                           gets_part<TT<Ts...>, I, typename type_at<I, Ts...>::type>())> {};

// A pair or a tuple.
template <class T, class = void>
struct is_tuple : is_pair<T> {};
template <template <class...> class TT, class... Ts>
struct is_tuple<TT<Ts...>,
                meta::enable_if_t<!is_pair<TT<Ts...>>::value && !is_range<TT<Ts...>>::value &&
                                  !has_index<TT<Ts...>>::value>>
    : tuple_shaped<TT<Ts...>, typename make_index_list<sizeof...(Ts)>::type> {};

template <class T, class = void>
struct has_error : meta::false_type {};
template <class T>
struct has_error<T, meta::void_t<decltype(meta::declval<T const&>().error())>> : meta::true_type {};

template <class T, class = void>
struct is_optional : meta::false_type {};
template <class T>
struct is_optional<
    T, meta::void_t<typename T::value_type,
                    decltype(static_cast<bool>(meta::declval<T const&>().has_value())),
                    decltype(meta::declval<T const&>().value()),
                    decltype(*meta::declval<T const&>()), decltype(meta::declval<T&>().reset())>>
    : meta::bool_constant<!has_error<T>::value> {};

// std::nullopt_t: an empty, trivially copyable class that is no aggregate
// and cannot be made without arguments (only from the library's own tag).
template <class T>
inline constexpr bool is_nullopt_v =
    meta::is_class_v<T>&& meta::is_empty_v<T>&& meta::is_trivially_copyable_v<T> &&
    !meta::is_aggregate_v<T> && !meta::is_constructible_v<T>;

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

template <class T, class List>
struct all_parts_print;
template <class T, std::size_t... I>
struct all_parts_print<T, index_list<I...>>
    : meta::bool_constant<(
          true && ... && can_print<meta::decay_t<decltype(get<I>(meta::declval<T const&>()))>>())> {
};

template <class T>
struct part_count;
template <template <class...> class TT, class... Ts>
struct part_count<TT<Ts...>> : meta::integral_constant<std::size_t, sizeof...(Ts)> {};

// Composites the primary print_log_value prints element by element.
template <class T>
constexpr bool is_printable_composite() {
    if constexpr (is_range<T>::value)
        return can_print<range_element_t<T>>();
    else if constexpr (is_pair<T>::value)
        return can_print<meta::remove_cv_t<typename T::first_type>>() &&
               can_print<meta::remove_cv_t<typename T::second_type>>();
    else if constexpr (is_tuple<T>::value)
        return all_parts_print<T, typename make_index_list<part_count<T>::value>::type>::value;
    else if constexpr (is_optional<T>::value)
        return can_print<typename T::value_type>();
    else
        return is_nullopt_v<T>;
}

template <class T>
constexpr bool writes_itself();

// Whether print_log_value<T> compiles (perhaps printing nothing).
template <class T>
constexpr bool can_print() {
    if constexpr (!uses_default_printer<T>::value)
        return true;
    else if constexpr (writes_itself<T>())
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

template <class T, std::size_t... I>
void print_tuple(std::ostream& os, T const& t, index_list<I...>) {
    using unit_test::ut_detail::insert;
    insert(os, '(');
    ((insert(os, I == 0 ? "" : ", "),
      print_element<meta::decay_t<decltype(get<I>(t))>>(os, get<I>(t))),
     ...);
    insert(os, ')');
}

QUILL_TEST_DECL void insert_left_out(std::ostream& os, std::size_t count);

template <class T>
void print_range(std::ostream& os, T const& t) {
    using unit_test::ut_detail::insert;
    constexpr bool sized = is_sized_range<T>::value;
    std::size_t count = 0;
    if constexpr (sized)
        count = range_size(t);
    insert(os, '{');
    std::size_t i = 0;
    for (auto const& element : t) {
        if (i >= range_head) {
            if constexpr (!sized) {
                insert(os, ", ");
                insert_left_out(os, 0);
                break;
            } else if (count > range_head + range_tail && i < count - range_tail) {
                if (i == range_head) {
                    insert(os, ", ");
                    insert_left_out(os, count - range_head - range_tail);
                }
                ++i;
                continue;
            }
        }
        if (i != 0)
            insert(os, ", ");
        print_element<range_element_t<T>>(os, element);
        ++i;
    }
    insert(os, '}');
}

template <class T>
void print_composite(std::ostream& os, T const& t) {
    using unit_test::ut_detail::insert;
    if constexpr (is_range<T>::value) {
        print_range(os, t);
    } else if constexpr (is_pair<T>::value) {
        insert(os, '(');
        print_element<meta::remove_cv_t<typename T::first_type>>(os, t.first);
        insert(os, ", ");
        print_element<meta::remove_cv_t<typename T::second_type>>(os, t.second);
        insert(os, ')');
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
