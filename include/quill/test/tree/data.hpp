// Data sources of value-parameterised test cases (QUILL_PARAM_TEST_CASE): a
// dataset is a list of rows, one test case instance per row, one value per
// parameter in a row.
//
//   data::values(1, 2, 3)                 three rows of one int
//   data::make({"a", "b"}), data::make(v) an initializer list, any container
//   data::range(5), data::range(1, 10, 3) numbers from the first up to (not
//                                         including) the last, by the step
//   data::zip(a, b)                       row i of a followed by row i of b
//   data::cartesian(a, b)                 every row of a with every row of b
//
// Sources are evaluated at setup finalisation, when every static object of
// the module exists, so they may use containers defined in any source file.
#ifndef QUILL_TEST_TREE_DATA_HPP
#define QUILL_TEST_TREE_DATA_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tools/detail/print_composite.hpp>

#include <cstddef>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace quill::unit_test {
namespace data {

// Rows of values of the types Ts..., in order.
template <class... Ts>
class dataset {
public:
    // One row: one value per parameter.
    using row = std::tuple<Ts...>;

    // No rows, or the given ones.
    dataset() = default;
    explicit dataset(std::vector<row> rows) : m_rows(std::move(rows)) {}

    // The rows (moved out of an rvalue) and their number.
    std::vector<row> const& rows() const& noexcept { return m_rows; }
    std::vector<row> rows() && noexcept { return std::move(m_rows); }
    std::size_t size() const noexcept { return m_rows.size(); }

private:
    std::vector<row> m_rows;
};

} // namespace data

namespace ut_detail {

// Bad sources are setup errors, reported as such by the module entry.
[[noreturn]] QUILL_TEST_DECL void throw_zip_size_mismatch(std::size_t left, std::size_t right);
[[noreturn]] QUILL_TEST_DECL void throw_zero_range_step();

template <class T>
struct is_dataset : std::false_type {};
template <class... Ts>
struct is_dataset<data::dataset<Ts...>> : std::true_type {};

// Steps integers in their unsigned type, so that the distance to the end
// never overflows.
template <class T>
bool step_reaches_end(T value, T last, T magnitude, bool upward) {
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        U const distance = upward ? U(U(last) - U(value)) : U(U(value) - U(last));
        return distance <= U(magnitude);
    } else {
        return upward ? last - value <= magnitude : value - last <= magnitude;
    }
}

} // namespace ut_detail

namespace data {

// A dataset as it is; a container or an initializer list copied into rows of
// one value each.
template <class... Ts>
dataset<Ts...> make(dataset<Ts...> d) {
    return d;
}
template <class T>
dataset<T> make(std::initializer_list<T> values) {
    std::vector<std::tuple<T>> rows;
    rows.reserve(values.size());
    for (T const& v : values)
        rows.emplace_back(v);
    return dataset<T>(std::move(rows));
}
template <class R, std::enable_if_t<!ut_detail::is_dataset<std::decay_t<R>>::value, int> = 0>
auto make(R const& container) {
    static_assert(test_tools::tt_detail::is_range<R>::value,
                  "a data source is a dataset (quill::unit_test::data), a container or an "
                  "initializer list");
    using element = test_tools::tt_detail::range_element_t<R>;
    std::vector<std::tuple<element>> rows;
    for (auto const& v : container)
        rows.emplace_back(v);
    return dataset<element>(std::move(rows));
}

// The values as rows of one value each, converted to their common type.
template <class T, class... Ts>
auto values(T&& first, Ts&&... rest) {
    using element = std::common_type_t<std::decay_t<T>, std::decay_t<Ts>...>;
    return make(std::initializer_list<element>{element(std::forward<T>(first)),
                                               element(std::forward<Ts>(rest))...});
}

// first, first + step, ... while before last (after it for a negative step).
template <class T, class U, class S>
auto range(T first, U last, S step) {
    static_assert(std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && std::is_arithmetic_v<S>,
                  "data::range takes numbers");
    using element = std::common_type_t<T, U>;
    if (step == S(0))
        ut_detail::throw_zero_range_step();
    bool const upward = step > S(0);
    auto const magnitude = static_cast<element>(upward ? step : S(0) - step);
    element value = static_cast<element>(first);
    element const end = static_cast<element>(last);
    std::vector<std::tuple<element>> rows;
    while (upward ? value < end : value > end) {
        rows.emplace_back(value);
        if (ut_detail::step_reaches_end(value, end, magnitude, upward))
            break;
        value = upward ? element(value + magnitude) : element(value - magnitude);
    }
    return dataset<element>(std::move(rows));
}
template <class T, class U>
auto range(T first, U last) {
    return range(first, last, 1);
}
template <class T>
auto range(T last) {
    return range(T(0), last, 1);
}

// Row i of every source, side by side; the sources have one size.
template <class... As, class... Bs>
dataset<As..., Bs...> zip(dataset<As...> const& a, dataset<Bs...> const& b) {
    if (a.size() != b.size())
        ut_detail::throw_zip_size_mismatch(a.size(), b.size());
    std::vector<std::tuple<As..., Bs...>> rows;
    rows.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        rows.push_back(std::tuple_cat(a.rows()[i], b.rows()[i]));
    return dataset<As..., Bs...>(std::move(rows));
}
template <class A, class B, class... More>
auto zip(A const& a, B const& b, More const&... more) {
    if constexpr (sizeof...(More) == 0)
        return zip(make(a), make(b));
    else
        return zip(zip(make(a), make(b)), more...);
}

// Every row of the first source with every row of the second, the first
// source varying slowest.
template <class... As, class... Bs>
dataset<As..., Bs...> cartesian(dataset<As...> const& a, dataset<Bs...> const& b) {
    std::vector<std::tuple<As..., Bs...>> rows;
    rows.reserve(a.size() * b.size());
    for (auto const& left : a.rows())
        for (auto const& right : b.rows())
            rows.push_back(std::tuple_cat(left, right));
    return dataset<As..., Bs...>(std::move(rows));
}
template <class A, class B, class... More>
auto cartesian(A const& a, B const& b, More const&... more) {
    if constexpr (sizeof...(More) == 0)
        return cartesian(make(a), make(b));
    else
        return cartesian(cartesian(make(a), make(b)), more...);
}

} // namespace data
} // namespace quill::unit_test

#endif
