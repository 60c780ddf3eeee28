// How values of checks are written to the log. A value reaches the log as
// print_helper(value) inside a lazy chain, which calls print_log_value<T>
// only when the entry is written. Specialise print_log_value<T> to change how
// a type is shown; QUILL_TEST_DONT_PRINT_LOG_VALUE(T) shows nothing.
#ifndef QUILL_TEST_TOOLS_DETAIL_PRINT_HELPER_HPP
#define QUILL_TEST_TOOLS_DETAIL_PRINT_HELPER_HPP

#include <quill/detail/config.hpp>
#include <quill/detail/meta.hpp>
#include <quill/test/tools/detail/print_composite.hpp>
#include <quill/test/utils/write_value.hpp>

#include <cstddef>
#include <iosfwd>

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

// The member type marks the primary template: uses_default_printer looks for it, and can_print
// takes a type whose printer lacks it as printable without further tests.
template <class T>
struct print_log_value {
    using quill_default_printer = void;
    void operator()(std::ostream& os, T const& t) {
        // The order matters: floating-point types come before the is_writable branch to keep their
        // digits, and an enum is written as a number only when it is not writable itself. The
        // unary + promotes a narrow underlying type, so an enum over char holding 65 writes 65,
        // not A.
        if constexpr (meta::is_same_v<T, std::nullptr_t>)
            unit_test::ut_detail::insert(os, "nullptr");
        else if constexpr (meta::is_floating_point_v<T>)
            // Enough digits to tell apart any two values that differ (0.1 +
            // 0.2 is not 0.3).
            unit_test::ut_detail::insert_exact(os, t);
        else if constexpr (unit_test::ut_detail::is_writable<T>())
            unit_test::ut_detail::write_value(os, t);
        else if constexpr (meta::is_enum_v<T>) // a number, also over char
            unit_test::ut_detail::write_value(os, +static_cast<meta::underlying_type_t<T>>(t));
        else if constexpr (is_printable_composite<T>())
            print_composite(os, t);
        else
            static_assert(always_false<T>,
                          "this type has no operator<< for std::ostream: define one, specialise "
                          "quill::test_tools::tt_detail::print_log_value or use "
                          "QUILL_TEST_DONT_PRINT_LOG_VALUE");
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

// Holds a reference, so the value must outlive any lazy chain that may still write it.
template <class T>
struct print_helper_t {
    explicit print_helper_t(T const& t) noexcept : m_t(t) {}
    T const& m_t;
};

template <class T>
std::ostream& operator<<(std::ostream& os, print_helper_t<T> const& ph) {
    using element = meta::remove_cv_t<meta::remove_extent_t<T>>;
    // "abc" arrives here as T = char[4]; only a pointer to its first character is passed on,
    // without the length.
    if constexpr (meta::is_array_v<T> && meta::is_same_v<element, char>)
        print_log_value<char const*>()(os, ph.m_t);
    else if constexpr (meta::is_array_v<T> && meta::is_same_v<element, wchar_t>)
        print_log_value<wchar_t const*>()(os, ph.m_t);
    else if constexpr (meta::is_same_v<T, char*>)
        print_log_value<char const*>()(os, ph.m_t);
    else if constexpr (meta::is_same_v<T, wchar_t*>)
        print_log_value<wchar_t const*>()(os, ph.m_t);
    else
        print_log_value<T>()(os, ph.m_t);
    return os;
}

template <class T>
print_helper_t<T> print_helper(T const& t) noexcept {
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
