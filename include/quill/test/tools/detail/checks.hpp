// The evaluation side of the checking macros: each takes the evaluated
// arguments once, decides the outcome and hands texts and lazily printed
// values to report_assertion. Nothing is formatted for a passing check
// unless a logger writes passing checks.
#ifndef QUILL_TEST_TOOLS_DETAIL_CHECKS_HPP
#define QUILL_TEST_TOOLS_DETAIL_CHECKS_HPP

#include <quill/detail/meta.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/tools/detail/print_helper.hpp>
#include <quill/test/utils/lazy_ostream.hpp>

#include <climits>
#include <cstddef>

namespace quill {
namespace test_tools {
namespace tt_detail {

// ---- comparisons --------------------------------------------------------

template <class R>
assertion_result as_result(R&& r) {
    // A bool or int takes the first branch through the converting constructor, as does an
    // assertion_result, whose message is kept. A class that offers only a conversion to bool would
    // need two user-defined conversions, so it takes the second branch.
    if constexpr (meta::is_convertible_v<R, assertion_result>)
        return assertion_result(static_cast<R&&>(r));
    else
        return assertion_result(static_cast<bool>(r));
}

// The outcome of a check as report_assertion takes it: a value of a class
// (an assertion_result, or what converts to one) as an assertion_result, any
// other as the truth value it converts to, which is what an assertion_result
// made of it would hold.
template <class R>
auto check_outcome(R&& r) {
    if constexpr (meta::is_class_v<meta::remove_reference_t<R>>)
        return as_result(static_cast<R&&>(r));
    else
        return static_cast<bool>(r);
}

// decay turns an array into a pointer, so the literal "abc", deduced as char[4], counts as a C
// string just as a char const* does.
template <class T>
inline constexpr bool is_c_string_v =
    meta::is_same_v<meta::remove_cv_t<meta::decay_t<T>>, char*> ||
    meta::is_same_v<meta::remove_cv_t<meta::decay_t<T>>, char const*>;

template <class T>
inline constexpr bool is_wc_string_v =
    meta::is_same_v<meta::remove_cv_t<meta::decay_t<T>>, wchar_t*> ||
    meta::is_same_v<meta::remove_cv_t<meta::decay_t<T>>, wchar_t const*>;

// Two texts compared by their characters: C strings and character arrays.
template <class L, class R>
inline constexpr bool compares_texts_v = (is_c_string_v<L> && is_c_string_v<R>) ||
                                         (is_wc_string_v<L> && is_wc_string_v<R>);

// A character array's text ends at its first NUL or at its end; a pointer's
// at its NUL. A null pointer is no text.
template <class C>
struct text_extent {
    C const* begin;
    std::size_t size;
};
template <class T>
auto text_extent_of(T const& t) noexcept {
    using C = meta::remove_cv_t<meta::remove_pointer_t<meta::decay_t<T>>>;
    if constexpr (meta::is_array_v<T>)
        return text_extent<C>{t, unit_test::ut_detail::bounded_length(t)};
    else
        return text_extent<C>{t, t ? unit_test::ut_detail::text_length<C>(t) : 0};
}

template <class L, class R>
bool equal_texts(L const& left, R const& right) {
    if constexpr (!meta::is_array_v<L> && !meta::is_array_v<R>) {
        return equal_impl(left, right).value();
    } else {
        auto const l = text_extent_of(left);
        auto const r = text_extent_of(right);
        if (!l.begin || !r.begin)
            return l.begin == r.begin;
        if (l.size != r.size)
            return false;
        for (std::size_t i = 0; i < l.size; ++i)
            if (l.begin[i] != r.begin[i])
                return false;
        return true;
    }
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
// Mixed-sign comparisons are what the user wrote; they get no warning here.
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif

// Each comparison uses the operator its check names.
struct equal_impl_frwd {
    template <class L, class R>
    auto operator()(L const& left, R const& right) const {
        if constexpr (compares_texts_v<L, R>)
            return equal_texts(left, right);
        else
            return check_outcome(left == right);
    }
};

struct ne_impl {
    template <class L, class R>
    auto operator()(L const& left, R const& right) const {
        if constexpr (compares_texts_v<L, R>)
            return !equal_texts(left, right);
        else
            return check_outcome(left != right);
    }
};

struct lt_impl {
    template <class L, class R>
    auto operator()(L const& left, R const& right) const {
        // Each ordering applies its own operator instead of negating another one: with a NaN
        // operand both < and >= are false, so neither may be derived from the other.
        return check_outcome(left < right);
    }
};

struct le_impl {
    template <class L, class R>
    auto operator()(L const& left, R const& right) const {
        return check_outcome(left <= right);
    }
};

struct gt_impl {
    template <class L, class R>
    auto operator()(L const& left, R const& right) const {
        return check_outcome(left > right);
    }
};

struct ge_impl {
    template <class L, class R>
    auto operator()(L const& left, R const& right) const {
        return check_outcome(left >= right);
    }
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

template <class Compare, class L, class R>
bool check_comparison(Compare compare, cstring file, std::size_t line, tool_level tl, check_type ct,
                      char const* left_text, L const& left, char const* right_text,
                      R const& right) {
    // The operands are compared once, here. The printers are built inside the call expression so
    // that their temporaries live until report_assertion returns; the description is left empty
    // because the argument texts and values describe the check.
    return report_assertion(
        compare(left, right), lazy_ostream::instance(), file, line, tl, ct,
        {{left_text, lazy_ptr(lazy_ostream::instance() << print_helper(left))},
         {right_text, lazy_ptr(lazy_ostream::instance() << print_helper(right))}});
}

// The same with a message of the user's after the values.
template <class Compare, class L, class R>
bool check_comparison_message(Compare compare, cstring file, std::size_t line, tool_level tl,
                              check_type ct, char const* left_text, L const& left,
                              char const* right_text, R const& right, lazy_ostream const& message) {
    return report_assertion(
        compare(left, right), lazy_ostream::instance(), file, line, tl, ct,
        {{left_text, lazy_ptr(lazy_ostream::instance() << print_helper(left))},
         {right_text, lazy_ptr(lazy_ostream::instance() << print_helper(right))},
         {nullptr, &message}});
}

// ---- predicates ---------------------------------------------------------

template <class T>
struct named_arg {
    char const* text;
    T const& value;
};

template <class T>
named_arg<T> make_named_arg(char const* text, T const& value) noexcept {
    return named_arg<T>{text, value};
}

template <class Pred, class... T>
bool check_predicate(Pred const& pred, lazy_ostream const& descr, cstring file, std::size_t line,
                     tool_level tl, named_arg<T>... args) {
    // The predicate runs exactly once, before any reporting, and sees its arguments as const
    // lvalues, so it cannot take them by non-const reference. as_result keeps the message if it
    // returns an assertion_result.
    assertion_result const ar = as_result(pred(args.value...));
    return report_assertion(
        ar, descr, file, line, tl, ct_predicate_with_args,
        {check_arg{args.text, lazy_ptr(lazy_ostream::instance() << print_helper(args.value))}...});
}

// ---- closeness ------------------------------------------------------------

template <class L, class R>
using closeness_type = meta::conditional_t<meta::is_floating_point_v<meta::common_type_t<L, R>>,
                                           meta::common_type_t<L, R>, double>;

// The larger of the difference relative to either value ("strong"
// closeness), without overflow or underflow: in the library, which has the
// limits of each type.
QUILL_TEST_DECL float relative_difference(float left, float right) noexcept;
QUILL_TEST_DECL double relative_difference(double left, double right) noexcept;
QUILL_TEST_DECL long double relative_difference(long double left, long double right) noexcept;

// |v| of a float, double or long double.
template <class FPT>
FPT magnitude(FPT v) noexcept {
    // A NaN is not below zero and comes back unchanged, so the <= in check_small is then false and
    // the check fails.
    return v < 0 ? -v : v;
}

// A tolerance as its writer wrote it: the fewest digits that read back as it.
template <class T>
struct tolerance_value {
    T const& value;
};

template <class T>
struct print_log_value<tolerance_value<T>> {
    void operator()(std::ostream& os, tolerance_value<T> const& t) {
        if constexpr (meta::is_floating_point_v<T>)
            unit_test::ut_detail::insert_shortest(os, t.value);
        else
            print_log_value<T>()(os, t.value);
    }
};

template <class L, class R, class T>
bool check_close(cstring file, std::size_t line, tool_level tl, check_type ct,
                 char const* left_text, L const& left, char const* right_text, R const& right,
                 char const* tolerance_text, T const& tolerance) {
    using FPT = closeness_type<L, R>;
    FPT const diff = relative_difference(static_cast<FPT>(left), static_cast<FPT>(right));
    FPT const limit =
        ct == ct_close_percent ? static_cast<FPT>(tolerance) / 100 : static_cast<FPT>(tolerance);
    assertion_result ar(diff <= limit);
    if (!ar || passing_checks_logged())
        ar.message() << (ct == ct_close_percent ? diff * 100 : diff);
    return report_assertion(
        ar, lazy_ostream::instance(), file, line, tl, ct,
        {{left_text, lazy_ptr(lazy_ostream::instance() << print_helper(left))},
         {right_text, lazy_ptr(lazy_ostream::instance() << print_helper(right))},
         {tolerance_text,
          lazy_ptr(lazy_ostream::instance() << print_helper(tolerance_value<T>{tolerance}))}});
}

template <class V, class T>
bool check_small(cstring file, std::size_t line, tool_level tl, char const* text, V const& value,
                 char const* tolerance_text, T const& tolerance) {
    using FPT = closeness_type<V, V>;
    bool const small = magnitude(static_cast<FPT>(value)) <= static_cast<FPT>(tolerance);
    return report_assertion(small, lazy_ostream::instance(), file, line, tl, ct_small,
                            {{text, lazy_ptr(lazy_ostream::instance() << print_helper(value))},
                             {tolerance_text, lazy_ptr(lazy_ostream::instance() << print_helper(
                                                           tolerance_value<T>{tolerance}))}});
}

// ---- bits and collections ----------------------------------------------------

template <class T>
auto as_unsigned(T value) noexcept {
    // make_unsigned does not accept bool, so it is mapped by hand. The other types become unsigned
    // so that the shifts in bitwise_equal never act on a negative value.
    if constexpr (meta::is_same_v<T, bool>)
        return static_cast<unsigned char>(value);
    else
        return static_cast<meta::make_unsigned_t<T>>(value);
}

template <class L, class R>
assertion_result bitwise_equal(L const& left, R const& right) {
    static_assert(meta::is_integral_v<L> && meta::is_integral_v<R>,
                  "bit-by-bit comparison needs integral operands");
    constexpr std::size_t byte_bits = CHAR_BIT;
    constexpr std::size_t left_bits = byte_bits * sizeof(L);
    constexpr std::size_t right_bits = byte_bits * sizeof(R);
    // Only bits present in both operands are compared; shifting the narrower one by its full width
    // or more could be undefined.
    constexpr std::size_t common_bits = left_bits < right_bits ? left_bits : right_bits;
    auto const l = as_unsigned(left);
    auto const r = as_unsigned(right);
    assertion_result ar(true);
    for (std::size_t i = 0; i < common_bits; ++i) {
        if (((l >> i) & 1u) != ((r >> i) & 1u)) {
            // Assigning a bool changes the value but keeps the message, so the mismatches
            // accumulate. Comparing 5 (101) with 6 (110) reports bits 0 and 1.
            ar = false;
            ar.message() << "\nMismatch at bit " << i;
        }
    }
    // Operands of different sizes fail even when their common bits agree: a char against a 32-bit
    // int reports 8 bits != 32 bits.
    if (left_bits != right_bits) {
        ar = false;
        ar.message() << "\nOperand sizes differ: " << left_bits << " bits != " << right_bits
                     << " bits";
    }
    return ar;
}

template <class LeftIter, class RightIter>
assertion_result equal_collections(LeftIter left_begin, LeftIter left_end, RightIter right_begin,
                                   RightIter right_end) {
    assertion_result ar(true);
    std::size_t position = 0;
    // Stops at the end of the shorter range, so neither iterator is dereferenced past its end. A
    // mismatch does not stop the loop, and two empty ranges pass.
    for (; left_begin != left_end && right_begin != right_end;
         ++left_begin, ++right_begin, ++position) {
        // Elements are compared as QUILL_CHECK_EQUAL compares its operands, so ranges of C strings
        // are not compared by address.
        if (!equal_impl_frwd()(*left_begin, *right_begin)) {
            ar = false;
            ar.message() << "\nMismatch at position " << position << ": "
                         << print_helper(*left_begin) << " != " << print_helper(*right_begin);
        }
    }
    if (left_begin != left_end || right_begin != right_end) {
        // At least one range is exhausted here, so only one of the two loops below runs. They
        // count by incrementing, which needs no random access: with 3 and 5 elements, position is
        // 3 and the sizes end as 3 and 5.
        std::size_t left_size = position;
        std::size_t right_size = position;
        for (; left_begin != left_end; ++left_begin)
            ++left_size;
        for (; right_begin != right_end; ++right_begin)
            ++right_size;
        ar = false;
        ar.message() << "\nCollections size mismatch: " << left_size << " != " << right_size;
    }
    return ar;
}

// ---- exceptions ---------------------------------------------------------------

// A failure whose message is `why`.
QUILL_TEST_DECL assertion_result failed_with(char const* why);
// A failure naming the exception an expression threw (`what` null: one of
// unknown type).
QUILL_TEST_DECL assertion_result unexpected_exception(char const* what);

} // namespace tt_detail
} // namespace test_tools
} // namespace quill

#endif
