// write_value(os, v): what `os << v` writes, for a source that has only named
// std::ostream. The standard library's own insertions (numbers, characters,
// C strings, pointers, strings and string views) are done by the library;
// a user type goes through its own operator<<, looked up where the call is
// instantiated, next to that operator and the <ostream> it needs.
#ifndef QUILL_TEST_UTILS_WRITE_VALUE_HPP
#define QUILL_TEST_UTILS_WRITE_VALUE_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/meta.hpp>

#include <cstddef>
#include <iosfwd>

namespace quill {

template <class CharT>
class basic_cstring;

namespace unit_test {
namespace ut_detail {

// std::ostream's insertions of the built-in types, in the library.
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, bool v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, char v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, signed char v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, unsigned char v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, short v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, unsigned short v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, int v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, unsigned v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, long v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, unsigned long v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, long long v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, unsigned long long v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, float v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, double v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, long double v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, char const* v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, signed char const* v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, unsigned char const* v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, void const* v);
QUILL_TEST_DECL std::ostream& insert(std::ostream& os, std::nullptr_t);
// `n` characters, padded to the stream's width like a string.
QUILL_TEST_DECL std::ostream& insert_chars(std::ostream& os, char const* s, std::size_t n);
// A floating value with enough digits to tell it apart from any other of
// its type; the stream's precision comes back afterwards.
QUILL_TEST_DECL void insert_exact(std::ostream& os, float v);
QUILL_TEST_DECL void insert_exact(std::ostream& os, double v);
QUILL_TEST_DECL void insert_exact(std::ostream& os, long double v);

template <class T>
inline constexpr bool is_inserted_number_v =
    meta::is_arithmetic_v<T> && !meta::is_same_v<T, wchar_t> && !meta::is_same_v<T, char16_t> &&
    !meta::is_same_v<T, char32_t>
#if defined(__cpp_char8_t)
    && !meta::is_same_v<T, char8_t>
#endif
    ;

// Narrow text held as data() and size() with character traits: std::string,
// std::string_view and their likes; and the framework's own views.
template <class T, class = void>
struct is_char_string : meta::false_type {};
template <>
struct is_char_string<basic_cstring<char const>> : meta::true_type {};
template <>
struct is_char_string<basic_cstring<char>> : meta::true_type {};
template <class T>
struct is_char_string<
    T, meta::void_t<typename T::traits_type,
                    meta::enable_if_t<meta::is_same_v<typename T::value_type, char>>,
                    decltype(static_cast<char const*>(meta::declval<T const&>().data())),
                    decltype(static_cast<std::size_t>(meta::declval<T const&>().size()))>>
    : meta::true_type {};

// A non-member operator<< found for (std::ostream&, T const&): the user's own.
template <class T, class = void>
struct has_free_insertion : meta::false_type {};
template <class T>
struct has_free_insertion<T, meta::void_t<decltype(operator<<(meta::declval<std::ostream&>(),
                                                              meta::declval<T const&>()))>>
    : meta::true_type {};

template <class T>
inline constexpr bool inserted_by_library_v =
    is_inserted_number_v<T> || meta::is_same_v<T, std::nullptr_t> || meta::is_pointer_v<T> ||
    meta::is_member_pointer_v<T> || meta::is_array_v<T>;

// Whether write_value writes a T: by the library, or by an operator<< of T's.
template <class T>
constexpr bool is_writable() {
    if constexpr (inserted_by_library_v<T>)
        return true;
    else if constexpr (meta::is_class_v<T> && is_char_string<T>::value)
        return true;
    else if constexpr (meta::is_enum_v<T> && !meta::is_convertible_v<T, int>)
        return has_free_insertion<T>::value; // a scoped enum needs its own
    else if constexpr (meta::is_enum_v<T>)
        return true;
    else if constexpr (meta::is_class_v<T> || meta::is_union_v<T>)
        return has_free_insertion<T>::value;
    else
        return false;
}

// Writes v as `os << v` would.
template <class T>
std::ostream& write_value(std::ostream& os, T const& v) {
    if constexpr (is_inserted_number_v<T> || meta::is_same_v<T, std::nullptr_t>) {
        return insert(os, v);
    } else if constexpr (meta::is_array_v<T> || meta::is_pointer_v<T>) {
        using element = meta::remove_cv_t<meta::remove_pointer_t<meta::decay_t<T>>>;
        if constexpr (meta::is_same_v<element, char> || meta::is_same_v<element, signed char> ||
                      meta::is_same_v<element, unsigned char>)
            return insert(os, static_cast<element const*>(v));
        else if constexpr (meta::is_function_v<element>)
            return insert(os, v != nullptr); // what a function pointer converts to
        else
            return insert(os, static_cast<void const*>(v));
    } else if constexpr (meta::is_member_pointer_v<T>) {
        return insert(os, v != nullptr);
    } else if constexpr (meta::is_class_v<T> && is_char_string<T>::value) {
        if constexpr (meta::is_pointer_v<decltype(v.begin())>) // a view: no data() needed
            return insert_chars(os, v.begin(), v.size());
        else
            return insert_chars(os, v.data(), static_cast<std::size_t>(v.size()));
    } else if constexpr (meta::is_enum_v<T> && !has_free_insertion<T>::value) {
        // What an unscoped enumeration promotes to: its fixed type, else int.
        return write_value(os, static_cast<meta::underlying_type_t<T>>(v));
    } else {
        return os << v;
    }
}

} // namespace ut_detail
} // namespace unit_test
} // namespace quill

#endif
