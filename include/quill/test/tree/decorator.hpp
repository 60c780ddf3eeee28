// Decorators attach properties to the unit declared next: labels, expected
// failures, a timeout, a description, dependencies, enablement, fixtures and
// preconditions. They are gathered by the collector while units register and
// applied at setup finalisation, when the whole tree exists.
#ifndef QUILL_TEST_TREE_DECORATOR_HPP
#define QUILL_TEST_TREE_DECORATOR_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/tree/fixture.hpp>
#include <quill/test/tree/test_unit.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace quill::unit_test::decorator {

class QUILL_TEST_DECL collector_t {
public:
    static collector_t& instance();

    collector_t& operator*(base const& d);
    void stack();
    void store_in(test_unit& tu);
    void reset();
    decorator_list get_lazy_decorators() const;

    collector_t(collector_t const&) = delete;
    collector_t& operator=(collector_t const&) = delete;

private:
    collector_t();
    ~collector_t();

    // Never empty.
    std::vector<decorator_list> m_stack;
};

class QUILL_TEST_DECL base {
public:
    // Hands a copy of this decorator to the collector.
    virtual collector_t& operator*() const;

private:
    friend class collector_t;
    friend class framework::impl::framework_state;
    virtual void apply(test_unit& tu) = 0;
    virtual decorator_ptr clone() const = 0;

protected:
    base() = default;
    base(base const&) = default;
    base& operator=(base const&) = default;
    virtual ~base();
};

// Starts a new list of decorators on the collector's stack.
class QUILL_TEST_DECL stack_decorator : public base {
public:
    stack_decorator() = default;
    ~stack_decorator() override;
    collector_t& operator*() const override;

private:
    void apply(test_unit&) override;
    decorator_ptr clone() const override;
};

// The text must outlive the decorator (normally a string literal).
class QUILL_TEST_DECL label : public base {
public:
    explicit label(cstring text) : m_label(text) {}
    ~label() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    cstring m_label;
};

class QUILL_TEST_DECL expected_failures : public base {
public:
    explicit expected_failures(unsigned long count) : m_exp_fail(count) {}
    ~expected_failures() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    unsigned long m_exp_fail;
};

class QUILL_TEST_DECL timeout : public base {
public:
    explicit timeout(unsigned seconds) : m_timeout(seconds) {}
    ~timeout() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    unsigned m_timeout;
};

class QUILL_TEST_DECL description : public base {
public:
    explicit description(cstring text) : m_description(text) {}
    ~description() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    cstring m_description;
};

// A '/'-separated path of unit names from the master suite.
class QUILL_TEST_DECL depends_on : public base {
public:
    explicit depends_on(cstring path) : m_dependency(path) {}
    ~depends_on() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    cstring m_dependency;
};

class QUILL_TEST_DECL enable_if_impl : public base {
protected:
    // Decides the unit's default state; a unit takes one such decision only.
    void apply_impl(test_unit& tu, bool value);
};

template <bool Condition>
class enable_if : public enable_if_impl {
private:
    void apply(test_unit& tu) override { apply_impl(tu, Condition); }
    decorator_ptr clone() const override { return std::make_shared<enable_if>(*this); }
};

using enabled = enable_if<true>;
using disabled = enable_if<false>;

class QUILL_TEST_DECL fixture_t : public base {
public:
    explicit fixture_t(fixture_ptr impl) : m_impl(std::move(impl)) {}
    ~fixture_t() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    fixture_ptr m_impl;
};

// A fixture of class F built from args at setup, destroyed at teardown.
template <class F, class... Args>
fixture_t fixture(Args const&... args) {
    // Arguments are stored decayed: a string literal as a pointer.
    return fixture_t(
        std::make_shared<class_based_fixture<F, std::decay_t<Args const&>...>>(args...));
}

inline fixture_t fixture(function<void()> const& setup,
                         function<void()> const& teardown = function<void()>()) {
    return fixture_t(std::make_shared<function_based_fixture>(setup, teardown));
}

class QUILL_TEST_DECL precondition : public base {
public:
    explicit precondition(precondition_t p) : m_precondition(std::move(p)) {}
    ~precondition() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    precondition_t m_precondition;
};

} // namespace quill::unit_test::decorator

namespace quill::unit_test {

using decorator::depends_on;
using decorator::description;
using decorator::disabled;
using decorator::enable_if;
using decorator::enabled;
using decorator::expected_failures;
using decorator::fixture;
using decorator::label;
using decorator::precondition;
using decorator::timeout;

} // namespace quill::unit_test

#endif
