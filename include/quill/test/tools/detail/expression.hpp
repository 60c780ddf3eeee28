// Built assertions: `expression_start() <= a op b` captures both operands of
// one comparison, so that a failure shows their values.
#ifndef QUILL_TEST_TOOLS_DETAIL_EXPRESSION_HPP
#define QUILL_TEST_TOOLS_DETAIL_EXPRESSION_HPP

#include <quill/detail/meta.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/test/tools/detail/checks.hpp>
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/tools/detail/print_helper.hpp>

#include <iosfwd>

namespace quill {
namespace test_tools {
namespace tt_detail {

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif

// Splits a comparison at its operator, so that both operands are still at hand when it fails. In
// `expression_start() <= a == b` the `<=` binds first and makes a value_expr of a; its `==` then
// makes a binary_expr of a and b. check_built evaluates the result and, on failure, passes it on
// with a function that writes its values. The expression types hold references only, so they must
// be used within the full expression that creates them, while temporary operands still live.
template <class L, class R, class Compare>
class binary_expr {
public:
    binary_expr(L const& left, R const& right, char const* negated) noexcept
        : m_left(left), m_right(right), m_negated(negated) {}

    assertion_result evaluate() const { return Compare()(m_left, m_right); }

    void report(std::ostream& os) const {
        unit_test::ut_detail::insert(os << print_helper(m_left), m_negated)
            << print_helper(m_right);
    }

    // One comparison per built assertion: `a == b == c` does not say what
    // it seems to.
    template <class T>
    void operator==(T const&) const = delete;
    template <class T>
    void operator!=(T const&) const = delete;
    template <class T>
    void operator&&(T const&) const = delete;
    template <class T>
    void operator||(T const&) const = delete;

private:
    L const& m_left;
    R const& m_right;
    char const* m_negated;
};

template <class T>
class value_expr {
public:
    explicit value_expr(T const& value) noexcept : m_value(value) {}

    assertion_result evaluate() const { return as_result(m_value); }

    void report(std::ostream& os) const {
        // A value that converts to bool but does not print (a function, a
        // smart pointer) shows nothing, as a plain predicate check does.
        if constexpr (!meta::is_same_v<T, assertion_result> && can_print<T>())
            unit_test::ut_detail::insert(
                unit_test::ut_detail::insert(os, "(bool)") << print_helper(m_value), " is false");
    }

    T const& value() const noexcept { return m_value; }

    template <class R>
    binary_expr<T, R, equal_impl_frwd> operator==(R const& r) const noexcept {
        // The text is the opposite of the operator, since it is shown only on failure: 2 == 3 is
        // reported as "2 != 3".
        return {m_value, r, " != "};
    }
    template <class R>
    binary_expr<T, R, ne_impl> operator!=(R const& r) const noexcept {
        return {m_value, r, " == "};
    }
    template <class R>
    binary_expr<T, R, lt_impl> operator<(R const& r) const noexcept {
        return {m_value, r, " >= "};
    }
    template <class R>
    binary_expr<T, R, le_impl> operator<=(R const& r) const noexcept {
        return {m_value, r, " > "};
    }
    template <class R>
    binary_expr<T, R, gt_impl> operator>(R const& r) const noexcept {
        return {m_value, r, " <= "};
    }
    template <class R>
    binary_expr<T, R, ge_impl> operator>=(R const& r) const noexcept {
        return {m_value, r, " < "};
    }

    // Short-circuit operators cannot be captured; parenthesise the whole
    // expression instead: QUILL_TEST((a && b)).
    template <class R>
    void operator&&(R const&) const = delete;
    template <class R>
    void operator||(R const&) const = delete;

private:
    T const& m_value;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

struct expression_start {
    // T is deduced without decay, so a string literal stays an array, char[4] for "abc", and
    // print_helper sees it as one.
    template <class T>
    value_expr<T> operator<=(T const& value) const noexcept {
        return value_expr<T>(value);
    }
};

// Matches the function pointer format_built_assertion takes. Expr must be the type of the object
// behind expr, as the cast is unchecked.
template <class Expr>
void report_expression(void const* expr, std::ostream& os) {
    static_cast<Expr const*>(expr)->report(os);
}

template <class Expr>
bool check_built(Expr const& expr, lazy_ostream const& descr, cstring file, std::size_t line,
                 tool_level tl) {
    // The comparison runs once; report() writes the operands without comparing them again.
    assertion_result ar = expr.evaluate();
    if (!ar)
        ar = format_built_assertion(&report_expression<Expr>, &expr, ar);
    return report_assertion(ar, descr, file, line, tl, ct_built_assertion);
}

} // namespace tt_detail
} // namespace test_tools
} // namespace quill

#endif
