// Detection traits the public headers share; written for C++17 so that a
// project at that standard can include them.
#ifndef QUILL_DETAIL_TYPE_TRAITS_HPP
#define QUILL_DETAIL_TYPE_TRAITS_HPP

#include <ostream>
#include <type_traits>
#include <utility>

namespace quill::detail {

template <class T>
using remove_cvref_t = std::remove_cv_t<std::remove_reference_t<T>>;

// `os << t` compiles for a T const& t.
template <class T, class = void>
struct is_ostream_printable : std::false_type {};
template <class T>
struct is_ostream_printable<
    T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<T const&>())>>
    : std::true_type {};
template <class T>
inline constexpr bool is_ostream_printable_v = is_ostream_printable<T>::value;

} // namespace quill::detail

#endif
