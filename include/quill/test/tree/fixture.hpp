// Fixtures attached to units: set up before a unit runs, torn down after it.
#ifndef QUILL_TEST_TREE_FIXTURE_HPP
#define QUILL_TEST_TREE_FIXTURE_HPP

#include <quill/function.hpp>
#include <quill/test/tree/fixture_access.hpp>
#include <quill/test/tree/test_unit_fwd.hpp>

namespace quill::unit_test {

namespace ut_detail {

// The arguments of a class based fixture, kept for each setup:
// apply(g) calls g(args...).
template <class... Args>
struct stored_args {
    template <class G, class... Done>
    void apply(G const& g, Done const&... done) const {
        g(done...);
    }
};
template <class Head, class... Tail>
struct stored_args<Head, Tail...> {
    explicit stored_args(Head head, Tail... tail)
        : m_head(static_cast<Head&&>(head)), m_tail(static_cast<Tail&&>(tail)...) {}

    template <class G, class... Done>
    void apply(G const& g, Done const&... done) const {
        m_tail.apply(g, done..., m_head);
    }

    Head m_head;
    stored_args<Tail...> m_tail;
};

} // namespace ut_detail

// Constructs an F from the stored arguments at setup and destroys it at
// teardown; F's own setup() and teardown(), when it has them, run in between.
template <class F, class... Args>
class class_based_fixture : public test_unit_fixture {
public:
    // The arguments F is constructed from at each setup.
    explicit class_based_fixture(Args... args) : m_args(static_cast<Args&&>(args)...) {}

    void setup() override {
        m_args.apply([this](Args const&... a) { m_fixture.setup(a...); });
    }
    void teardown() override { m_fixture.teardown(); }

private:
    ut_detail::stored_args<Args...> m_args;
    ut_detail::fixture_object<F> m_fixture;
};

// Calls one function at setup and another at teardown; an empty one is skipped.
class function_based_fixture : public test_unit_fixture {
public:
    // Either function may be empty.
    QUILL_TEST_DECL function_based_fixture(function<void()> const& setup,
                                           function<void()> const& teardown);

    void setup() override {
        if (m_setup)
            m_setup();
    }
    void teardown() override {
        if (m_teardown)
            m_teardown();
    }

private:
    function<void()> m_setup;
    function<void()> m_teardown;
};

} // namespace quill::unit_test

#endif
