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
// A floating value with the fewest digits that read back as it (0.1 as 0.1).
QUILL_TEST_DECL void insert_shortest(std::ostream& os, float v);
QUILL_TEST_DECL void insert_shortest(std::ostream& os, double v);
QUILL_TEST_DECL void insert_shortest(std::ostream& os, long double v);

// The wider character types' text as UTF-8 (wchar_t as UTF-16 where it has
// 16 bits, else as UTF-32); what cannot be decoded shows as U+FFFD.
QUILL_TEST_DECL std::ostream& insert_text(std::ostream& os, wchar_t const* s, std::size_t n);
QUILL_TEST_DECL std::ostream& insert_text(std::ostream& os, char16_t const* s, std::size_t n);
QUILL_TEST_DECL std::ostream& insert_text(std::ostream& os, char32_t const* s, std::size_t n);
#if defined(__cpp_char8_t)
QUILL_TEST_DECL std::ostream& insert_text(std::ostream& os, char8_t const* s, std::size_t n);
#endif
// One character of a wider type, as UTF-8.
QUILL_TEST_DECL std::ostream& insert_code(std::ostream& os, char32_t c);

template <class T>
inline constexpr bool is_wide_char_v =
    meta::is_same_v<T, wchar_t> || meta::is_same_v<T, char16_t> || meta::is_same_v<T, char32_t>
#if defined(__cpp_char8_t)
    || meta::is_same_v<T, char8_t>
#endif
    ;

template <class T>
inline constexpr bool is_narrow_char_v =
    meta::is_same_v<T, char> || meta::is_same_v<T, signed char> ||
    meta::is_same_v<T, unsigned char>;

template <class T>
inline constexpr bool is_inserted_number_v =
    meta::is_arithmetic_v<T> && !is_wide_char_v<meta::remove_cv_t<T>>;

// The length of the text in a character array: up to its first NUL, and
// never past its end.
template <class C, std::size_t N>
constexpr std::size_t bounded_length(C const (&s)[N]) noexcept {
    std::size_t n = 0;
    while (n < N && s[n] != C())
        ++n;
    return n;
}

// The length of a NUL-terminated text of a wider character type.
template <class C>
std::size_t text_length(C const* s) noexcept {
    std::size_t n = 0;
    while (s[n] != C())
        ++n;
    return n;
}

// Text held as data() and size() with character traits: std::string,
// std::string_view and their likes of every character type; and the
// framework's own views.
template <class T, class = void>
struct is_text_class : meta::false_type {};
template <>
struct is_text_class<basic_cstring<char const>> : meta::true_type {};
template <>
struct is_text_class<basic_cstring<char>> : meta::true_type {};
template <class T>
struct is_text_class<
    T, meta::void_t<typename T::traits_type,
                    meta::enable_if_t<meta::is_same_v<typename T::value_type, char> ||
                                      is_wide_char_v<typename T::value_type>>,
                    decltype(static_cast<typename T::value_type const*>(
                        meta::declval<T const&>().data())),
                    decltype(static_cast<std::size_t>(meta::declval<T const&>().size()))>>
    : meta::true_type {};

// Narrow text of that kind.
template <class T, class = void>
struct is_char_string : meta::false_type {};
template <class T>
struct is_char_string<T, meta::enable_if_t<is_text_class<T>::value>>
    : meta::bool_constant<meta::is_same_v<meta::remove_cv_t<typename T::value_type>, char>> {};

// A non-member operator<< found for (std::ostream&, T const&): the user's own.
template <class T, class = void>
struct has_free_insertion : meta::false_type {};
template <class T>
struct has_free_insertion<T, meta::void_t<decltype(operator<<(meta::declval<std::ostream&>(),
                                                              meta::declval<T const&>()))>>
    : meta::true_type {};

// An operator<< written for T and std::ostream itself, told apart from the
// standard library's own templates (over any character type and traits, for
// strings, characters and what converts to them) by a stream that only
// converts to std::ostream&: those templates cannot deduce from it.
struct ostream_proxy {
    operator std::ostream&() const noexcept;
};
template <class T, class = void>
struct has_own_insertion : meta::false_type {};
template <class T>
struct has_own_insertion<T, meta::void_t<decltype(operator<<(meta::declval<ostream_proxy&>(),
                                                             meta::declval<T const&>()))>>
    : meta::true_type {};

template <class T>
inline constexpr bool inserted_by_library_v =
    is_inserted_number_v<T> || meta::is_same_v<T, std::nullptr_t> || meta::is_pointer_v<T> ||
    meta::is_member_pointer_v<T> || meta::is_array_v<T> || is_wide_char_v<meta::remove_cv_t<T>>;

// Whether write_value writes a T: by the library, or by an operator<< of T's.
template <class T>
constexpr bool is_writable() {
    if constexpr (inserted_by_library_v<T>)
        return true;
    else if constexpr (meta::is_class_v<T> && is_text_class<T>::value)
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

template <class C>
std::ostream& insert_any_text(std::ostream& os, C const* s, std::size_t n) {
    if constexpr (meta::is_same_v<C, char>)
        return insert_chars(os, s, n);
    else
        return insert_text(os, s, n);
}

template <class T>
auto text_data(T const& v) noexcept {
    if constexpr (meta::is_same_v<T, basic_cstring<char const>> ||
                  meta::is_same_v<T, basic_cstring<char>>)
        return v.begin(); // a view: no data() needed
    else
        return v.data();
}

// Writes v as `os << v` would; a character array only up to its end, a null
// character pointer as "null string", and text of the wider character types
// as UTF-8 (but a wchar_t pointer or array, as the narrow stream writes it,
// as an address).
template <class T>
std::ostream& write_value(std::ostream& os, T const& v) {
    if constexpr (is_inserted_number_v<T> || meta::is_same_v<T, std::nullptr_t>) {
        return insert(os, v);
    } else if constexpr (is_wide_char_v<meta::remove_cv_t<T>>) {
        return insert_code(os, static_cast<char32_t>(v));
    } else if constexpr (meta::is_array_v<T> || meta::is_pointer_v<T>) {
        using element = meta::remove_cv_t<meta::remove_pointer_t<meta::decay_t<T>>>;
        if constexpr (meta::is_array_v<T> &&
                      (is_narrow_char_v<element> ||
                       (is_wide_char_v<element> && !meta::is_same_v<element, wchar_t>))) {
            if constexpr (is_narrow_char_v<element>)
                return insert_chars(os, reinterpret_cast<char const*>(v), bounded_length(v));
            else
                return insert_text(os, v, bounded_length(v));
        } else if constexpr (is_narrow_char_v<element>) {
            return insert(os, static_cast<element const*>(v));
        } else if constexpr (is_wide_char_v<element> && !meta::is_same_v<element, wchar_t>) {
            if (!v)
                return insert(os, static_cast<char const*>(nullptr));
            return insert_text(os, static_cast<element const*>(v), text_length<element>(v));
        } else if constexpr (meta::is_function_v<element>) {
            return insert(os, v != nullptr); // what a function pointer converts to
        } else {
            return insert(os, static_cast<void const*>(v));
        }
    } else if constexpr (meta::is_member_pointer_v<T>) {
        return insert(os, v != nullptr);
    } else if constexpr (meta::is_class_v<T> && is_text_class<T>::value) {
        if constexpr (has_own_insertion<T>::value)
            return os << v;
        else
            return insert_any_text(os, text_data(v), static_cast<std::size_t>(v.size()));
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
