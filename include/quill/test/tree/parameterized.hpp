// Value-parameterised test cases: one declaration, one test case per row of
// a data source. The declaration makes a suite named after it; its instances
// are made at setup finalisation, so registering one costs the same whatever
// the size of its source.
//
//   QUILL_PARAM_TEST_CASE(squares, (int x, int square),
//                         data::zip(data::range(1, 4), data::values(1, 4, 9))) {
//       QUILL_TEST(x * x == square);
//   }
//       cases squares/0, squares/1, squares/2; a failure shows "x = 2, square = 4"
//
// The fixture form takes a fixture class (QUILL_PARAM_FIXTURE_TEST_CASE); a
// fixture whose setup() takes the case's parameters (`void setup(int x, int
// square)`) is set up with the instance's values, so it sees them before the
// body runs. The optional last argument is a decorator expression, applied
// to every instance. Typed test cases are in typed.hpp, included here.
//
// Not part of quill/test/unit_test.hpp (this header needs the standard
// containers and streams): a source declaring such cases includes it.
#ifndef QUILL_TEST_TREE_PARAMETERIZED_HPP
#define QUILL_TEST_TREE_PARAMETERIZED_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tools/detail/fwd.hpp>
#include <quill/test/tools/detail/print_helper.hpp>
#include <quill/test/tree/data.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/param_macros.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/test/tree/typed.hpp>
#include <quill/test/unit_test_suite.hpp>
#include <quill/test/utils/lazy_ostream.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace quill::unit_test::ut_detail {

// What the declaration macros of param_macros.hpp check first.
template <>
struct parameterized_header<void> {
    static constexpr bool included = true;
};

// The names in a parameter list as written, "(int a, std::string const& b)":
// {"a", "b"}.
QUILL_TEST_DECL std::vector<std::string> parameter_names(cstring parameter_list);
// The names of the cases of a type list as written, "(int, std::string)":
// {"int", "std_string"}, with the characters that mean something in run
// filters replaced; the positions "0", "1"... when the text has not `count`
// entries.
QUILL_TEST_DECL std::vector<std::string> type_case_names(cstring type_list, std::size_t count);
// Inside a catch: the failure of the data source of `case_name` as a setup error.
[[noreturn]] QUILL_TEST_DECL void rethrow_source_failure(cstring case_name);
QUILL_TEST_DECL test_case* make_instance(std::size_t index, cstring file, std::size_t line,
                                         function<void()> const& body);

// "x = 1, name = a": the parameters whose values print.
template <class... Args>
class parameter_values final : public lazy_ostream {
public:
    parameter_values(std::vector<std::string> const& names, Args const&... args) noexcept
        : lazy_ostream(false), m_names(names), m_args(args...) {}

    std::ostream& operator()(std::ostream& os) const override {
        write(os, std::index_sequence_for<Args...>());
        return os;
    }

    static constexpr bool any_printable =
        (false || ... || test_tools::tt_detail::is_log_printable<Args>());

private:
    template <std::size_t... I>
    void write(std::ostream& os, std::index_sequence<I...>) const {
        char const* separator = "";
        (write_one<I>(os, separator), ...);
    }
    template <std::size_t I>
    void write_one(std::ostream& os, char const*& separator) const {
        using arg = std::tuple_element_t<I, std::tuple<Args...>>;
        if constexpr (test_tools::tt_detail::is_log_printable<arg>()) {
            os << separator;
            if (I < m_names.size())
                os << m_names[I];
            else
                os << '#' << I + 1;
            os << " = " << test_tools::tt_detail::print_helper(std::get<I>(m_args));
            separator = ", ";
        }
    }

    std::vector<std::string> const& m_names;
    std::tuple<Args const&...> m_args;
};

// f called with the row's values, as the body takes them: a row of one pair
// or tuple is spread over the parameters when the body takes its elements.
template <class C, class Row, class F>
void with_row_values(Row const& row, F const& f) {
    if constexpr (std::tuple_size<Row>::value == 1) {
        using only = std::decay_t<std::tuple_element_t<0, Row>>;
        if constexpr (test_tools::tt_detail::is_tuple<only>::value &&
                      !std::is_invocable_v<decltype(&C::test_method), C&, only const&>)
            std::apply(f, std::get<0>(row));
        else
            std::apply(f, row);
    } else {
        std::apply(f, row);
    }
}

// The object of a value-parameterised case with a fixture, from its
// instance's set-up to its teardown.
template <class C>
fixture_object<C>& param_fixture_object() {
    static fixture_object<C> object;
    return object;
}

// The body called with the row's values.
template <class C, class Row>
void call_with_row(std::vector<std::string> const& names, Row const& row) {
    with_row_values<C>(row, [&names](auto const&... args) {
        static_assert(std::is_invocable_v<decltype(&C::test_method), C&, decltype(args)...>,
                      "the rows of the data source do not match the parameters of the test case");
        auto body = [&] {
            if constexpr (std::is_base_of_v<nil_t, C>) {
                C c;
                c.test_method(args...);
            } else {
                param_fixture_object<C>().get().test_method(args...);
            }
        };
        using values_text = parameter_values<std::decay_t<decltype(args)>...>;
        if constexpr (values_text::any_printable) {
            values_text const text(names, args...);
            test_tools::tt_detail::context_frame const frame(text);
            body();
        } else {
            body();
        }
    });
}

// The fixture of one instance: the case's fixture object, set up with the
// instance's row, so that a fixture's setup(values...) sees the parameters.
template <class C, class Rows>
class row_fixture final : public test_unit_fixture {
public:
    row_fixture(std::shared_ptr<Rows const> rows, std::size_t index)
        : m_rows(std::move(rows)), m_index(index) {}

    void setup() override {
        with_row_values<C>(m_rows->rows[m_index], [](auto const&... args) {
            param_fixture_object<C>().setup_with(args...);
        });
    }
    void teardown() override { param_fixture_object<C>().teardown(); }

private:
    std::shared_ptr<Rows const> m_rows;
    std::size_t m_index;
};

template <class C, class Factory>
class param_case_generator final : public test_unit_generator {
    using rows_t = std::decay_t<decltype(std::declval<Factory&>()().rows())>;
    using row_t = typename rows_t::value_type;

    struct shared_rows {
        rows_t rows;
        std::vector<std::string> names;
    };

public:
    param_case_generator(Factory factory, cstring name, cstring parameter_list, cstring file,
                         std::size_t line)
        : m_factory(std::move(factory)), m_name(name), m_parameter_list(parameter_list),
          m_file(file), m_line(line) {}

    test_unit* next() const override {
        if (!m_shared)
            m_shared = std::make_shared<shared_rows const>(
                shared_rows{rows(), parameter_names(m_parameter_list)});
        if (m_next == m_shared->rows.size())
            return nullptr;
        std::size_t const index = m_next++;
        std::shared_ptr<shared_rows const> shared = m_shared;
        test_case* tc = make_instance(index, m_file, m_line, [shared, index] {
            call_with_row<C>(shared->names, shared->rows[index]);
        });
        if constexpr (!std::is_base_of_v<nil_t, C>)
            tc->decorators.push_back(make_counted<decorator::fixture_t>(
                fixture_ptr(make_counted<row_fixture<C, shared_rows>>(shared, index))));
        return tc;
    }

private:
    rows_t rows() const {
        try {
            return m_factory().rows();
        } catch (...) {
            rethrow_source_failure(m_name);
        }
    }

    Factory m_factory;
    cstring m_name;
    cstring m_parameter_list;
    cstring m_file;
    std::size_t m_line;
    mutable std::shared_ptr<shared_rows const> m_shared;
    mutable std::size_t m_next = 0;
};

template <class C, class Factory>
generator_ptr make_param_generator(Factory factory, cstring name, cstring parameter_list,
                                   cstring file, std::size_t line) {
    return make_counted<param_case_generator<C, Factory>>(std::move(factory), name, parameter_list,
                                                          file, line);
}

} // namespace quill::unit_test::ut_detail

#endif
