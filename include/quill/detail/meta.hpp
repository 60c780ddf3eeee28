// The few type traits the headers a test source includes need, so that those
// headers do without <type_traits>, which alone costs a test source more to
// compile than the rest of them. Each means what its namesake in namespace
// std means for the types these headers ask about; the compiler's built-in
// queries answer where GCC and Clang both have one. Other compilers, or a
// build that defines QUILL_META_STD_TRAITS, take those answers from
// <type_traits> instead.
#ifndef QUILL_DETAIL_META_HPP
#define QUILL_DETAIL_META_HPP

#if !defined(QUILL_META_STD_TRAITS) && (defined(__GNUC__) || defined(__clang__))
#define QUILL_META_BUILTINS 1
#else
#define QUILL_META_BUILTINS 0
#include <type_traits>
#endif

namespace quill::meta {

// A value lifted into a type, so that it can choose an overload or a specialization. The member
// type names the constant itself, which a trait deriving from it inherits.
template <class T, T v>
struct integral_constant {
    static constexpr T value = v;
    using value_type = T;
    using type = integral_constant;
    // Lets an object of the type stand where the value is wanted, so true_type{} works as a
    // constant true.
    constexpr operator value_type() const noexcept { return value; }
};
template <bool b>
using bool_constant = integral_constant<bool, b>;
using true_type = bool_constant<true>;
using false_type = bool_constant<false>;

// Gives void for whatever valid types it is handed. An argument that does not compile removes the
// specialization that names it, which is how the detection traits below fall back to false.
template <class...>
using void_t = void;

// The primary has no member type, so enable_if_t<false> is a substitution failure that drops a
// template from consideration instead of stopping the build.
template <bool, class T = void>
struct enable_if {};
template <class T>
struct enable_if<true, T> {
    using type = T;
};
template <bool b, class T = void>
using enable_if_t = typename enable_if<b, T>::type;

template <bool, class T, class F>
struct conditional {
    using type = T;
};
template <class T, class F>
struct conditional<false, T, F> {
    using type = F;
};
template <bool b, class T, class F>
using conditional_t = typename conditional<b, T, F>::type;

#if QUILL_META_BUILTINS
template <class T, class U>
inline constexpr bool is_same_v = __is_same(T, U);
#else
template <class T, class U>
inline constexpr bool is_same_v = std::is_same_v<T, U>;
#endif

// ---- cv, references, pointers, arrays -----------------------------------------
// Each removing trait names its result through this one base.
template <class T>
struct type_identity {
    using type = T;
};

template <class T>
struct remove_const : type_identity<T> {};
// Only const on the type itself goes: int* const becomes int*, while int const* stays, since there
// the const belongs to what is pointed to.
template <class T>
struct remove_const<T const> : type_identity<T> {};
template <class T>
using remove_const_t = typename remove_const<T>::type;

template <class T>
struct remove_volatile : type_identity<T> {};
template <class T>
struct remove_volatile<T volatile> : type_identity<T> {};
// For int const volatile the first step leaves int volatile and the second int.
template <class T>
using remove_cv_t = typename remove_volatile<remove_const_t<T>>::type;

template <class T>
struct remove_reference : type_identity<T> {};
// The cv behind the reference stays: int const& becomes int const. Use decay_t to lose both.
template <class T>
struct remove_reference<T&> : type_identity<T> {};
template <class T>
struct remove_reference<T&&> : type_identity<T> {};
template <class T>
using remove_reference_t = typename remove_reference<T>::type;

template <class T>
struct remove_pointer : type_identity<T> {};
// T* does not match a pointer that is itself const or volatile, hence one specialization for each
// qualification. One level is removed: int** becomes int*.
template <class T>
struct remove_pointer<T*> : type_identity<T> {};
template <class T>
struct remove_pointer<T* const> : type_identity<T> {};
template <class T>
struct remove_pointer<T* volatile> : type_identity<T> {};
template <class T>
struct remove_pointer<T* const volatile> : type_identity<T> {};
template <class T>
using remove_pointer_t = typename remove_pointer<T>::type;

template <class T>
struct remove_extent : type_identity<T> {};
template <class T>
struct remove_extent<T[]> : type_identity<T> {};
// decltype(sizeof 0) is std::size_t without a header, and n is deducible only with that type. Just
// the outermost bound goes: int[2][3] becomes int[3].
template <class T, decltype(sizeof 0) n>
struct remove_extent<T[n]> : type_identity<T> {};
template <class T>
using remove_extent_t = typename remove_extent<T>::type;

template <class T>
inline constexpr bool is_const_v = false;
template <class T>
inline constexpr bool is_const_v<T const> = true;

template <class T>
inline constexpr bool is_reference_v = false;
template <class T>
inline constexpr bool is_reference_v<T&> = true;
template <class T>
inline constexpr bool is_reference_v<T&&> = true;

template <class T>
inline constexpr bool is_array_v = false;
template <class T>
inline constexpr bool is_array_v<T[]> = true;
template <class T, decltype(sizeof 0) n>
inline constexpr bool is_array_v<T[n]> = true;

// Matches cv-free pointers only; is_pointer_v strips the qualifiers first, so that int* const
// counts too. Pointers to members have another form and give false.
template <class T>
inline constexpr bool is_pointer_plain_v = false;
template <class T>
inline constexpr bool is_pointer_plain_v<T*> = true;
template <class T>
inline constexpr bool is_pointer_v = is_pointer_plain_v<remove_cv_t<T>>;

template <class T>
inline constexpr bool is_member_pointer_plain_v = false;
// T may be a function type, so this covers member functions as well as data members.
template <class T, class C>
inline constexpr bool is_member_pointer_plain_v<T C::*> = true;
template <class T>
inline constexpr bool is_member_pointer_v = is_member_pointer_plain_v<remove_cv_t<T>>;

// Only function types and references ignore a const added on top.
template <class T>
inline constexpr bool is_function_v = !is_const_v<T const> && !is_reference_v<T>;

// Declared without a body, for use in unevaluated operands such as decltype only. An lvalue
// reference T stays an lvalue, anything else becomes an rvalue. void&& cannot be formed, so
// declval<void>() is a substitution failure.
template <class T>
T&& declval() noexcept;

// The address of an object whose class may overload unary &; every compiler
// the project meets has this built-in.
template <class T>
constexpr T* addressof(T& t) noexcept {
    return __builtin_addressof(t);
}

// What a T passed by value becomes: arrays and functions pointers, no cv.
template <class T, class U = remove_reference_t<T>>
struct decay {
    using type = conditional_t<is_array_v<U>, remove_extent_t<U>*,
                               conditional_t<is_function_v<U>, U*, remove_cv_t<U>>>;
};
template <class T>
using decay_t = typename decay<T>::type;

// ---- kinds of type ---------------------------------------------------------------

#if QUILL_META_BUILTINS
template <class T>
inline constexpr bool is_class_v = __is_class(T);
template <class T>
inline constexpr bool is_union_v = __is_union(T);
template <class T>
inline constexpr bool is_enum_v = __is_enum(T);
template <class T>
inline constexpr bool is_empty_v = __is_empty(T);
template <class T>
inline constexpr bool is_final_v = __is_final(T);
template <class T>
inline constexpr bool is_aggregate_v = __is_aggregate(T);
template <class T>
inline constexpr bool is_trivially_copyable_v = __is_trivially_copyable(T);
template <class B, class D>
inline constexpr bool is_base_of_v = __is_base_of(B, D);

template <class T>
struct underlying_type {
    using type = __underlying_type(T);
};
#else
template <class T>
inline constexpr bool is_class_v = std::is_class_v<T>;
template <class T>
inline constexpr bool is_union_v = std::is_union_v<T>;
template <class T>
inline constexpr bool is_enum_v = std::is_enum_v<T>;
template <class T>
inline constexpr bool is_empty_v = std::is_empty_v<T>;
template <class T>
inline constexpr bool is_final_v = std::is_final_v<T>;
template <class T>
inline constexpr bool is_aggregate_v = std::is_aggregate_v<T>;
template <class T>
inline constexpr bool is_trivially_copyable_v = std::is_trivially_copyable_v<T>;
template <class B, class D>
inline constexpr bool is_base_of_v = std::is_base_of_v<B, D>;

template <class T>
struct underlying_type : std::underlying_type<T> {};
#endif
template <class T>
using underlying_type_t = typename underlying_type<T>::type;

template <class T>
inline constexpr bool is_integral_plain_v = false;
// One specialization for each exact type: char, signed char and unsigned char are three distinct
// types. What is not listed stays false, enumerations included.
#define QUILL_META_INTEGRAL(T)                                                                     \
    template <>                                                                                    \
    inline constexpr bool is_integral_plain_v<T> = true;
QUILL_META_INTEGRAL(bool)
QUILL_META_INTEGRAL(char)
QUILL_META_INTEGRAL(signed char)
QUILL_META_INTEGRAL(unsigned char)
QUILL_META_INTEGRAL(wchar_t)
#if defined(__cpp_char8_t)
QUILL_META_INTEGRAL(char8_t)
#endif
QUILL_META_INTEGRAL(char16_t)
QUILL_META_INTEGRAL(char32_t)
QUILL_META_INTEGRAL(short)
QUILL_META_INTEGRAL(unsigned short)
QUILL_META_INTEGRAL(int)
QUILL_META_INTEGRAL(unsigned)
QUILL_META_INTEGRAL(long)
QUILL_META_INTEGRAL(unsigned long)
QUILL_META_INTEGRAL(long long)
QUILL_META_INTEGRAL(unsigned long long)
#undef QUILL_META_INTEGRAL
template <class T>
inline constexpr bool is_integral_v = is_integral_plain_v<remove_cv_t<T>>;

template <class T>
inline constexpr bool is_floating_point_plain_v = false;
template <>
inline constexpr bool is_floating_point_plain_v<float> = true;
template <>
inline constexpr bool is_floating_point_plain_v<double> = true;
template <>
inline constexpr bool is_floating_point_plain_v<long double> = true;
template <class T>
inline constexpr bool is_floating_point_v = is_floating_point_plain_v<remove_cv_t<T>>;

template <class T>
inline constexpr bool is_arithmetic_v = is_integral_v<T> || is_floating_point_v<T>;

// The unsigned integer type of an integral type (cv dropped): its own
// unsigned twin, or for the character types the first unsigned type of their
// size.
template <class T>
struct make_unsigned_plain {
    using type = conditional_t<
        sizeof(T) == sizeof(unsigned char), unsigned char,
        conditional_t<sizeof(T) == sizeof(unsigned short), unsigned short,
                      conditional_t<sizeof(T) == sizeof(unsigned), unsigned,
                                    conditional_t<sizeof(T) == sizeof(unsigned long), unsigned long,
                                                  unsigned long long>>>>;
};
// Size alone cannot tell twins apart: where long and long long both have 8 bytes, the primary
// would turn long long into unsigned long.
#define QUILL_META_UNSIGNED(T, U)                                                                  \
    template <>                                                                                    \
    struct make_unsigned_plain<T> {                                                                \
        using type = U;                                                                            \
    };
// Types not listed go by size through the primary: a 2-byte wchar_t gives unsigned short, a 4-byte
// one unsigned.
QUILL_META_UNSIGNED(signed char, unsigned char)
QUILL_META_UNSIGNED(short, unsigned short)
QUILL_META_UNSIGNED(unsigned short, unsigned short)
QUILL_META_UNSIGNED(int, unsigned)
QUILL_META_UNSIGNED(unsigned, unsigned)
QUILL_META_UNSIGNED(long, unsigned long)
QUILL_META_UNSIGNED(unsigned long, unsigned long)
QUILL_META_UNSIGNED(long long, unsigned long long)
QUILL_META_UNSIGNED(unsigned long long, unsigned long long)
#undef QUILL_META_UNSIGNED
template <class T>
using make_unsigned_t = typename make_unsigned_plain<remove_cv_t<T>>::type;

// ---- what an expression may do ---------------------------------------------------

template <class From, class To, class = void>
inline constexpr bool is_convertible_test_v = false;
template <class From, class To>
inline constexpr bool is_convertible_test_v<
    From, To, void_t<decltype(static_cast<void (*)(To)>(nullptr)(declval<From>()))>> = true;
template <class From, class To>
inline constexpr bool is_convertible_v =
    is_same_v<remove_cv_t<To>, void>
        ? is_same_v<remove_cv_t<From>, void>
        : !is_array_v<To> && !is_function_v<To> && is_convertible_test_v<From, To>;

#if QUILL_META_BUILTINS
template <class T, class... Args>
inline constexpr bool is_constructible_v = __is_constructible(T, Args...);
template <class T>
inline constexpr bool is_nothrow_move_constructible_v = __is_nothrow_constructible(T, T&&);
#else
template <class T, class... Args>
inline constexpr bool is_constructible_v = std::is_constructible_v<T, Args...>;
template <class T>
inline constexpr bool is_nothrow_move_constructible_v = std::is_nothrow_move_constructible_v<T>;
#endif
template <class T>
inline constexpr bool is_copy_constructible_v = is_constructible_v<T, T const&>;

// f(args...) compiles, and its result converts to R (anything does to void).
template <class Void, class R, class F, class... Args>
inline constexpr bool is_invocable_r_test_v = false;
// The call syntax is taken literally, so pointers to members give false, unlike with
// std::is_invocable_r. A plain F is called as an rvalue; pass F& to ask about an lvalue.
template <class R, class F, class... Args>
inline constexpr bool
    is_invocable_r_test_v<void_t<decltype(declval<F>()(declval<Args>()...))>, R, F, Args...> =
        is_same_v<R, void> || is_convertible_v<decltype(declval<F>()(declval<Args>()...)), R>;
// The detection slot comes first and is filled with void here, because no defaulted parameter
// could be relied on after the pack Args.
template <class R, class F, class... Args>
inline constexpr bool is_invocable_r_v = is_invocable_r_test_v<void, R, F, Args...>;

// The type both of two operands give in a conditional expression, decayed.
template <class L, class R>
using common_type_t = decay_t<decltype(false ? declval<decay_t<L>>() : declval<decay_t<R>>())>;

} // namespace quill::meta

#endif
