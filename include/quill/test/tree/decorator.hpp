// Decorators attach properties to the unit declared next: labels, expected
// failures, a timeout, a description, dependencies, enablement, fixtures and
// preconditions. They are gathered by the collector while units register and
// applied at setup finalisation, when the whole tree exists.
#ifndef QUILL_TEST_TREE_DECORATOR_HPP
#define QUILL_TEST_TREE_DECORATOR_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/test/tools/assertion_result.hpp>
#include <quill/test/tree/counted_ptr.hpp>
#include <quill/test/tree/fixture.hpp>
#include <quill/test/tree/test_unit_fwd.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <quill/detail/meta.hpp>

namespace quill::unit_test::decorator {

// Gathers the decorators of the unit being declared (`* a * b` in the
// declaration macros) until the unit takes them.
class QUILL_TEST_DECL collector_t {
public:
    static collector_t& instance(); // the process's collector

    collector_t& operator*(base const& d);      // adds a copy of `d`
    void stack();                               // starts a new list (stack_decorator)
    void store_in(test_unit& tu);               // appends the current list to `tu`'s decorators
    void reset();                               // drops the current list (empties the last one)
    decorator_list get_lazy_decorators() const; // the current list, kept

    collector_t(collector_t const&) = delete;
    collector_t& operator=(collector_t const&) = delete;

private:
    collector_t();
    ~collector_t();

    // The stack of lists, never empty; in the library, so that this header
    // needs no container.
    struct list_stack;
    list_stack* m_stack;
};

// What every decorator is: applied to its unit at setup finalisation.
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
    collector_t& operator*() const override; // starts the list

private:
    void apply(test_unit&) override;
    decorator_ptr clone() const override;
};

// Gives the unit a label. The text must outlive the decorator (normally a
// string literal).
class QUILL_TEST_DECL label : public base {
public:
    explicit label(cstring text) : m_label(text) {} // the label `text`
    ~label() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    cstring m_label;
};

// Lets `count` failing assertions in the unit (and below it) pass.
class QUILL_TEST_DECL expected_failures : public base {
public:
    explicit expected_failures(unsigned long count) : m_exp_fail(count) {} // allows `count`
    ~expected_failures() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    unsigned long m_exp_fail;
};

// A time limit for the unit: a test case fails when its body ran longer, a
// suite skips the rest once its cases have used it up.
class QUILL_TEST_DECL timeout : public base {
public:
    explicit timeout(unsigned seconds) : m_timeout(seconds) {} // in seconds
    ~timeout() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    unsigned m_timeout;
};

// The unit's cases run each in a child process of the module, as in an
// isolated run (QUILL_TEST_ISOLATE=1), also when the run is not isolated:
// a crash, a hang past the time limit, an exit or a corrupted heap costs the
// case alone.
class QUILL_TEST_DECL isolated : public base {
public:
    isolated() = default;
    ~isolated() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
};

// A description, shown by --list_content.
class QUILL_TEST_DECL description : public base {
public:
    explicit description(cstring text) : m_description(text) {} // the text
    ~description() override;

private:
    void apply(test_unit& tu) override;
    decorator_ptr clone() const override;
    cstring m_description;
};

// The unit runs after the one named, and is skipped unless that one passed.
class QUILL_TEST_DECL depends_on : public base {
public:
    // A '/'-separated path of unit names from the master suite.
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

// Enabled by default exactly when Condition holds (a filter can still
// select a disabled unit).
template <bool Condition>
class enable_if : public enable_if_impl {
private:
    void apply(test_unit& tu) override { apply_impl(tu, Condition); }
    decorator_ptr clone() const override { return make_counted<enable_if>(*this); }
};

using enabled = enable_if<true>;   // enabled by default
using disabled = enable_if<false>; // disabled by default

// Attaches a fixture to the unit; made by fixture().
class QUILL_TEST_DECL fixture_t : public base {
public:
    // Attaches `impl`.
    explicit fixture_t(fixture_ptr impl) noexcept;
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
    return fixture_t(make_counted<class_based_fixture<F, meta::decay_t<Args const&>...>>(args...));
}

// A fixture of two functions: `setup` before the unit, `teardown` after it.
QUILL_TEST_DECL fixture_t fixture(function<void()> const& setup,
                                  function<void()> const& teardown = function<void()>());

// A condition asked just before the unit runs: false skips it.
class QUILL_TEST_DECL precondition : public base {
public:
    // Asks `p`.
    explicit precondition(precondition_t p) noexcept;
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
using decorator::isolated;
using decorator::label;
using decorator::precondition;
using decorator::timeout;

} // namespace quill::unit_test

#endif
