// The framework's own type traits answer as the standard ones do, for every
// kind of type the headers ask about: checked while this file compiles.
#include <quill/detail/meta.hpp>

#include <string>
#include <type_traits>

namespace meta = quill::meta;

namespace {

// Has no fixed underlying type, so the compiler picks it. The check below therefore compares with
// the standard trait, while scoped_enum can be checked against unsigned char by name.
enum plain_enum { plain_value };
enum class scoped_enum : unsigned char { value };
struct empty_class {};
struct final_class final {
    // This member makes the class non-empty, so it serves as the negative case of is_empty_v as
    // well as the positive one of is_final_v.
    int member;
};
union a_union {
    int i;
    float f;
};
struct derived : empty_class {};
// Declaring the move constructor deletes the implicit copy constructor, which makes this the type
// that moves but does not copy.
struct only_movable {
    only_movable() = default;
    only_movable(only_movable&&) noexcept = default;
};
// The body throws nothing; the trait goes by the noexcept(false) in the declaration alone.
struct throwing_move {
    throwing_move() = default;
    throwing_move(throwing_move&&) noexcept(false) {}
};
// Converts in one direction only, so same_conversion() gets a true answer for to_int to int and a
// false one for the reverse.
struct to_int {
    operator int() const { return 0; }
};

// Compares each trait with its standard counterpart instead of a written-out answer, so a new type
// needs no expected values. One difference makes the whole result false, and the assertion does
// not say which trait it was.
template <class T>
constexpr bool same_kinds() {
    return meta::is_class_v<T> == std::is_class_v<T> && meta::is_union_v<T> == std::is_union_v<T> &&
           meta::is_enum_v<T> == std::is_enum_v<T> && meta::is_array_v<T> == std::is_array_v<T> &&
           meta::is_pointer_v<T> == std::is_pointer_v<T> &&
           meta::is_member_pointer_v<T> == std::is_member_pointer_v<T> &&
           meta::is_function_v<T> == std::is_function_v<T> &&
           meta::is_const_v<T> == std::is_const_v<T> &&
           meta::is_integral_v<T> == std::is_integral_v<T> &&
           meta::is_floating_point_v<T> == std::is_floating_point_v<T> &&
           meta::is_arithmetic_v<T> == std::is_arithmetic_v<T> &&
           meta::is_same_v<meta::decay_t<T>, std::decay_t<T>> &&
           meta::is_same_v<meta::remove_cv_t<T>, std::remove_cv_t<T>> &&
           meta::is_same_v<meta::remove_reference_t<T>, std::remove_reference_t<T>> &&
           meta::is_same_v<meta::remove_pointer_t<T>, std::remove_pointer_t<T>> &&
           meta::is_same_v<meta::remove_extent_t<T>, std::remove_extent_t<T>>;
}

// The list aims at forms that partial specializations easily miss: const and volatile together, a
// const pointer to const, an array of unknown bound, function types, and a reference to an array,
// which decays to a pointer only once the reference is removed.
static_assert(same_kinds<int>() && same_kinds<int const volatile>() && same_kinds<bool>() &&
              same_kinds<char>() && same_kinds<wchar_t>() && same_kinds<char16_t>() &&
              same_kinds<unsigned long long>() && same_kinds<long double const>() &&
              same_kinds<void>() && same_kinds<std::nullptr_t>() && same_kinds<int*>() &&
              same_kinds<char const* const>() && same_kinds<int (*)(int)>() &&
              same_kinds<int empty_class::*>() && same_kinds<void (empty_class::*)()>() &&
              same_kinds<int[3]>() && same_kinds<char const[]>() && same_kinds<int(int)>() &&
              same_kinds<int&>() && same_kinds<int const&&>() && same_kinds<int (&)[2]>() &&
              same_kinds<plain_enum>() && same_kinds<scoped_enum>() && same_kinds<empty_class>() &&
              same_kinds<final_class const>() && same_kinds<a_union>() &&
              same_kinds<std::string>());

static_assert(meta::is_empty_v<empty_class> && !meta::is_empty_v<final_class>);
static_assert(meta::is_final_v<final_class> && !meta::is_final_v<empty_class>);
// Asked both ways round, since a trait that ignored the order of its arguments would pass the
// first half.
static_assert(meta::is_base_of_v<empty_class, derived> &&
              !meta::is_base_of_v<derived, empty_class>);
static_assert(meta::is_same_v<meta::underlying_type_t<scoped_enum>, unsigned char>);
static_assert(
    meta::is_same_v<meta::underlying_type_t<plain_enum>, std::underlying_type_t<plain_enum>>);

// Only for types where both traits must agree to the last qualifier.
template <class T>
constexpr bool same_unsigned() {
    return meta::is_same_v<meta::make_unsigned_t<T>, std::make_unsigned_t<T>>;
}
// int const is written out apart from the helper because the result expected here is plain
// unsigned, while std::make_unsigned_t keeps the const. The character types matter because their
// unsigned counterpart depends on their size.
static_assert(same_unsigned<signed char>() && same_unsigned<short>() && same_unsigned<int>() &&
              same_unsigned<long>() && same_unsigned<long long>() && same_unsigned<unsigned>() &&
              meta::is_same_v<meta::make_unsigned_t<int const>, unsigned> &&
              same_unsigned<char>() && same_unsigned<wchar_t>() && same_unsigned<char16_t>() &&
              same_unsigned<char32_t>() && same_unsigned<unsigned long long>());

template <class F, class T>
constexpr bool same_conversion() {
    return meta::is_convertible_v<F, T> == std::is_convertible_v<F, T>;
}
// Includes the corner cases of the standard trait: void converts to void but int does not, nothing
// converts to an array, and only_movable converts from an rvalue but not from an lvalue, which
// would need a copy.
static_assert(same_conversion<int, long>() && same_conversion<to_int, int>() &&
              same_conversion<int, to_int>() && same_conversion<derived*, empty_class*>() &&
              same_conversion<empty_class*, derived*>() && same_conversion<void, void>() &&
              same_conversion<int, void>() && same_conversion<char const*, std::string>() &&
              same_conversion<int, int[2]>() && same_conversion<only_movable, only_movable>() &&
              same_conversion<only_movable&, only_movable>());

static_assert(meta::is_copy_constructible_v<std::string> &&
              !meta::is_copy_constructible_v<only_movable>);
static_assert(meta::is_nothrow_move_constructible_v<only_movable> &&
              !meta::is_nothrow_move_constructible_v<throwing_move>);

using int_to_int = int (*)(int);
// Arguments and result may both convert: short is accepted for int, int comes back as long, and a
// void result accepts and drops any value. int does not convert to std::string, nor empty_class to
// int.
static_assert(meta::is_invocable_r_v<long, int_to_int, int> &&
              meta::is_invocable_r_v<void, int_to_int, short> &&
              !meta::is_invocable_r_v<std::string, int_to_int, int> &&
              !meta::is_invocable_r_v<int, int_to_int, empty_class>);

// The result is decayed, so float with float const& gives float, and integer promotion applies, so
// unsigned char with short gives int.
static_assert(meta::is_same_v<meta::common_type_t<int, double>, std::common_type_t<int, double>> &&
              meta::is_same_v<meta::common_type_t<float, float const&>, float> &&
              meta::is_same_v<meta::common_type_t<unsigned char, short>, int>);

} // namespace
