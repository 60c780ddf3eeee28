// The decorator collector and the decorators.
#include <quill/test/framework.hpp>
#include <quill/test/tree/decorator.hpp>
#include <quill/test/tree/test_unit.hpp>

#include <vector>

namespace quill::unit_test::decorator {

// collector_t

struct collector_t::list_stack {
    // Starts with one empty list, and reset never removes the last one, so back() is valid in
    // every method of the collector.
    std::vector<decorator_list> lists = std::vector<decorator_list>(1);
};

collector_t& collector_t::instance() {
    static collector_t collector;
    return collector;
}

collector_t::collector_t() : m_stack(new list_stack) {}

collector_t::~collector_t() {
    delete m_stack;
}

// Stores a clone, because d is often a temporary of the decorating expression while the list lives
// until reset.
collector_t& collector_t::operator*(base const& d) {
    m_stack->lists.back().push_back(d.clone());
    return *this;
}

void collector_t::stack() {
    m_stack->lists.emplace_back();
}

// Appends to the decorators the unit already has and leaves the collector's list as it is; the
// caller must reset it, or the next unit gets the same decorators.
void collector_t::store_in(test_unit& tu) {
    decorator_list const& top = m_stack->lists.back();
    tu.decorators.insert(tu.decorators.end(), top.begin(), top.end());
}

// Undoes one stack() by dropping the top list. The bottom list is only emptied, so that back()
// stays valid.
void collector_t::reset() {
    if (m_stack->lists.size() > 1)
        m_stack->lists.pop_back();
    else
        m_stack->lists.back().clear();
}

// Returns a copy, so a reset that follows does not empty what the caller holds.
decorator_list collector_t::get_lazy_decorators() const {
    return m_stack->lists.back();
}

// base

collector_t& base::operator*() const {
    // Starts a chain: in "*a * b" this stores a and returns the collector, whose own operator*
    // then stores b.
    return collector_t::instance() * *this;
}

base::~base() = default;

// stack_decorator

stack_decorator::~stack_decorator() = default;

// Opens a new list before it stores itself, so this decorator and those after it in the chain stay
// apart from the ones collected earlier, until reset drops the list.
collector_t& stack_decorator::operator*() const {
    collector_t& c = collector_t::instance();
    c.stack();
    return c * *this;
}

// Has no effect on a unit; the work of this decorator is done in operator*.
void stack_decorator::apply(test_unit&) {}

decorator_ptr stack_decorator::clone() const {
    return make_counted<stack_decorator>(*this);
}

// label

label::~label() = default;

void label::apply(test_unit& tu) {
    tu.add_label(m_label);
}

decorator_ptr label::clone() const {
    return make_counted<label>(*this);
}

// expected_failures

expected_failures::~expected_failures() = default;

void expected_failures::apply(test_unit& tu) {
    tu.increase_exp_fail(static_cast<std::uint32_t>(m_exp_fail));
}

decorator_ptr expected_failures::clone() const {
    return make_counted<expected_failures>(*this);
}

// isolated

isolated::~isolated() = default;

void isolated::apply(test_unit& tu) {
    tu.isolated = true;
}

decorator_ptr isolated::clone() const {
    return make_counted<isolated>(*this);
}

// timeout

timeout::~timeout() = default;

// Overwrites, so the timeout applied last is the one that counts, whereas labels and expected
// failures add up.
void timeout::apply(test_unit& tu) {
    tu.timeout = m_timeout;
}

decorator_ptr timeout::clone() const {
    return make_counted<timeout>(*this);
}

// description

description::~description() = default;

// Several descriptions are joined with no separator between them.
void description::apply(test_unit& tu) {
    tu.description.append(m_description.begin(), m_description.end());
}

decorator_ptr description::clone() const {
    return make_counted<description>(*this);
}

// depends_on

depends_on::~depends_on() = default;

// Walks from the master suite down the names between slashes: "a/b" looks up a in the master
// suite, then b in a. The units on the path must already be in the tree when this runs.
void depends_on::apply(test_unit& tu) {
    test_unit* target = &framework::master_test_suite();
    cstring rest = m_dependency;
    while (!rest.empty()) {
        std::size_t const slash = rest.find('/');
        cstring const piece = rest.substr(0, slash);
        // Without a slash the piece is all that was left, and an empty rest ends the loop.
        rest = slash == cstring::npos ? cstring() : rest.substr(slash + 1);
        // Skips empty pieces, so "/a//b" means the same as "a/b".
        if (piece.empty())
            continue;
        // Only a suite has children; a path that goes on below a test case ends in the setup
        // error.
        unit_id const child = target->type == type_suite
                                  ? static_cast<test_suite*>(target)->get(piece)
                                  : invalid_unit_id;
        if (child == invalid_unit_id)
            throw framework::setup_error("incorrect dependency specification " +
                                         m_dependency.str());
        target = &framework::get(child, type_any);
    }
    tu.depends_on(target);
}

decorator_ptr depends_on::clone() const {
    return make_counted<depends_on>(*this);
}

// enable_if_impl

void enable_if_impl::apply_impl(test_unit& tu, bool value) {
    // A state other than state_inherit means that an earlier decorator has chosen already; a
    // second one is an error even if it agrees with the first.
    if (tu.default_state != state_inherit)
        throw framework::setup_error(
            "Can't apply multiple enabled/disabled decorators to the same test unit " +
            tu.full_name());
    tu.default_state = value ? state_enabled : state_disabled;
}

// fixture_t

fixture_t::fixture_t(fixture_ptr impl) noexcept : m_impl(static_cast<fixture_ptr&&>(impl)) {}

fixture_t::~fixture_t() = default;

// The unit shares the fixture object with this decorator and its clones.
void fixture_t::apply(test_unit& tu) {
    tu.fixtures.push_back(m_impl);
}

decorator_ptr fixture_t::clone() const {
    return make_counted<fixture_t>(*this);
}

fixture_t fixture(function<void()> const& setup, function<void()> const& teardown) {
    return fixture_t(make_counted<function_based_fixture>(setup, teardown));
}

// precondition

precondition::precondition(precondition_t p) noexcept
    : m_precondition(static_cast<precondition_t&&>(p)) {}

precondition::~precondition() = default;

void precondition::apply(test_unit& tu) {
    tu.add_precondition(m_precondition);
}

decorator_ptr precondition::clone() const {
    return make_counted<precondition>(*this);
}

} // namespace quill::unit_test::decorator
