// How values of checks are written to the log. A value reaches the log as
// print_helper(value) inside a lazy chain, which calls print_log_value<T>
// only when the entry is written. Specialise print_log_value<T> to change how
// a type is shown; QUILL_TEST_DONT_PRINT_LOG_VALUE(T) shows nothing.
//
// A value prints as `os << value` would, with these differences: a
// character array up to its first NUL and never past its end, other arrays
// as ranges, signed characters and enumerations without an operator<< of
// their own as numbers, characters of the wider types as UTF-8, long ranges
// cut short. Whatever a value does to the stream (its flags, precision,
// fill, error state) is undone after it, and an exception thrown while it
// prints shows as a placeholder in its place.
#ifndef QUILL_TEST_TOOLS_DETAIL_PRINT_HELPER_HPP
#define QUILL_TEST_TOOLS_DETAIL_PRINT_HELPER_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/meta.hpp>
#include <quill/test/tools/detail/print_composite.hpp>
#include <quill/test/utils/write_value.hpp>

#include <cstddef>
#include <iosfwd>

// Reaches an operator<< declared in the global namespace for a type of
// another namespace, which the checks' own namespace hides: only to say so
// when such a type does not print.
template <class T>
struct quill_tt_global_probe {
    operator T const&() const noexcept;
};

namespace quill {
namespace test_tools {
namespace tt_detail {

// Picks at compile time how a value is written to a stream. print_helper wraps the value by
// reference, and inserting the wrapper sends character arrays and mutable character pointers to
// the C string printers, and other types to their own print_log_value. The primary print_log_value
// tries one form after another; for ranges, pairs, tuples and optionals it calls print_composite,
// which comes back to print_log_value for the elements. A type that fits no form stops the build
// with a message.
template <class T>
inline constexpr bool always_false = false;

// The built-in type a class converts to implicitly, picked as `os << v`
// picks among the stream's insertions of the built-in types.
bool builtin_of(bool);
char builtin_of(char);
signed char builtin_of(signed char);
unsigned char builtin_of(unsigned char);
short builtin_of(short);
unsigned short builtin_of(unsigned short);
int builtin_of(int);
unsigned builtin_of(unsigned);
long builtin_of(long);
unsigned long builtin_of(unsigned long);
long long builtin_of(long long);
unsigned long long builtin_of(unsigned long long);
float builtin_of(float);
double builtin_of(double);
long double builtin_of(long double);
char const* builtin_of(char const*);
void const* builtin_of(void const*);

template <class T, class = void>
struct converts_to_builtin : meta::false_type {};
template <class T>
struct converts_to_builtin<T, meta::void_t<decltype(builtin_of(meta::declval<T const&>()))>>
    : meta::true_type {
    using type = decltype(builtin_of(meta::declval<T const&>()));
};

template <class T, class = void>
struct has_global_insertion : meta::false_type {};
template <class T>
struct has_global_insertion<
    T, meta::void_t<decltype(operator<<(meta::declval<std::ostream&>(),
                                        meta::declval<::quill_tt_global_probe<T> const&>()))>>
    : meta::true_type {};

// A class printed by an operator<< of its own rather than by what it
// converts to.
template <class T>
constexpr bool class_inserted() {
    using namespace unit_test::ut_detail;
    if constexpr (is_text_class<T>::value)
        return true;
    else if constexpr (has_own_insertion<T>::value)
        return true;
    else
        return has_free_insertion<T>::value && !converts_to_builtin<T>::value;
}

// Whether the primary print_log_value writes a T itself (not as a composite).
template <class T>
constexpr bool writes_itself() {
    using namespace unit_test::ut_detail;
    if constexpr (meta::is_array_v<T>) {
        using element = meta::remove_cv_t<meta::remove_extent_t<T>>;
        return is_narrow_char_v<element> || is_wide_char_v<element>;
    } else if constexpr (meta::is_class_v<T> || meta::is_union_v<T>) {
        return class_inserted<T>() || converts_to_builtin<T>::value;
    } else {
        return is_writable<T>() || meta::is_enum_v<T>;
    }
}

// A character of a wider type: between apostrophes when printable, else its
// code in hexadecimal.
QUILL_TEST_DECL void print_wide_char(std::ostream& os, char32_t c);

template <class T>
struct print_log_value {
    using quill_default_printer = void;
    void operator()(std::ostream& os, T const& t) {
        namespace ut = unit_test::ut_detail;
        if constexpr (meta::is_same_v<T, std::nullptr_t>) {
            ut::insert(os, "nullptr");
        } else if constexpr (meta::is_floating_point_v<T>) {
            // Enough digits to tell apart any two values that differ (0.1 +
            // 0.2 is not 0.3).
            ut::insert_exact(os, t);
        } else if constexpr (meta::is_same_v<meta::remove_cv_t<T>, signed char>) {
            ut::insert(os, static_cast<int>(t)); // an int8_t is a number
        } else if constexpr (ut::is_wide_char_v<meta::remove_cv_t<T>>) {
            print_wide_char(os, static_cast<char32_t>(t));
        } else if constexpr (meta::is_enum_v<T>) {
            // A number, also over char, unless the type has its own operator<<.
            if constexpr (ut::has_own_insertion<T>::value ||
                          (!meta::is_convertible_v<T, int> && ut::has_free_insertion<T>::value))
                ut::write_value(os, t);
            else
                ut::insert(os, +static_cast<meta::underlying_type_t<T>>(t));
        } else if constexpr (meta::is_array_v<T>) {
            if constexpr (writes_itself<T>())
                ut::write_value(os, t);
            else if constexpr (is_printable_composite<T>())
                print_composite(os, t);
            else
                static_assert(always_false<T>, "the elements of this array cannot be printed");
        } else if constexpr (meta::is_class_v<T> || meta::is_union_v<T>) {
            if constexpr (class_inserted<T>()) {
                ut::write_value(os, t);
            } else if constexpr (converts_to_builtin<T>::value) {
                using builtin = typename converts_to_builtin<T>::type;
                print_log_value<builtin>()(os, static_cast<builtin>(t));
            } else if constexpr (is_printable_composite<T>()) {
                print_composite(os, t);
            } else {
                static_assert(always_false<T>,
                              "this type has no operator<< for std::ostream: define one, "
                              "specialise quill::test_tools::tt_detail::print_log_value or use "
                              "QUILL_TEST_DONT_PRINT_LOG_VALUE");
            }
        } else if constexpr (ut::is_writable<T>()) {
            ut::write_value(os, t);
        } else {
            static_assert(always_false<T>, "this type cannot be printed");
        }
    }
};

template <>
struct QUILL_TEST_DECL print_log_value<bool> {
    void operator()(std::ostream& os, bool t);
};

template <>
struct QUILL_TEST_DECL print_log_value<char> {
    void operator()(std::ostream& os, char t);
};

template <>
struct QUILL_TEST_DECL print_log_value<unsigned char> {
    void operator()(std::ostream& os, unsigned char t);
};

template <>
struct QUILL_TEST_DECL print_log_value<char const*> {
    void operator()(std::ostream& os, char const* t);
};

template <>
struct QUILL_TEST_DECL print_log_value<wchar_t const*> {
    void operator()(std::ostream& os, wchar_t const* t);
};

// Calls print(os, value) and undoes what it did to the stream's flags,
// precision, fill and error state; an exception it throws is written as a
// placeholder instead.
QUILL_TEST_DECL std::ostream& print_guarded(std::ostream& os, void const* value,
                                            void (*print)(std::ostream&, void const*));

// Holds a reference, so the value must outlive any lazy chain that may still write it.
template <class T>
struct print_helper_t {
    explicit print_helper_t(T const& t) noexcept : m_t(t) {}
    T const& m_t;
};

template <class T>
void print_erased(std::ostream& os, void const* value) {
    T const& t = *static_cast<T const*>(value);
    using element = meta::remove_cv_t<meta::remove_extent_t<T>>;
    if constexpr (meta::is_same_v<T, char*>)
        print_log_value<char const*>()(os, t);
    else if constexpr (meta::is_same_v<T, wchar_t*> ||
                       (meta::is_array_v<T> && meta::is_same_v<element, wchar_t>))
        print_log_value<wchar_t const*>()(os, t);
    else
        print_log_value<T>()(os, t);
}

template <class T>
std::ostream& operator<<(std::ostream& os, print_helper_t<T> const& ph) {
    if constexpr (can_print<T>())
        print_guarded(os, static_cast<void const*>(meta::addressof(ph.m_t)), &print_erased<T>);
    return os;
}

// Called where a check is written, so that a value that cannot be printed
// is reported at the check's own line.
template <class T>
print_helper_t<T> print_helper(T const& t) noexcept {
    static_assert(can_print<T>() || !has_global_insertion<T>::value,
                  "the operator<< for this type is declared in the global namespace, where the "
                  "checks cannot find it: declare it in the namespace of the type");
    static_assert(can_print<T>() || has_global_insertion<T>::value,
                  "this type has no operator<< for std::ostream: define one, specialise "
                  "quill::test_tools::tt_detail::print_log_value or use "
                  "QUILL_TEST_DONT_PRINT_LOG_VALUE");
    return print_helper_t<T>(t);
}

} // namespace tt_detail
} // namespace test_tools
} // namespace quill

// Use it at global scope, as it opens the namespaces itself, and before anything prints the type,
// since a specialisation must precede the use that would instantiate the primary template. A type
// such as std::pair<int, int> needs an alias, because its comma would split the macro argument.
#define QUILL_TEST_DONT_PRINT_LOG_VALUE(the_type)                                                  \
    namespace quill {                                                                              \
    namespace test_tools {                                                                         \
    namespace tt_detail {                                                                          \
    template <>                                                                                    \
    struct print_log_value<the_type> {                                                             \
        using quill_prints_nothing = void;                                                         \
        void operator()(std::ostream&, the_type const&) {}                                         \
    };                                                                                             \
    }                                                                                              \
    }                                                                                              \
    }

#endif
