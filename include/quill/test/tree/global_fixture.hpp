// Global fixtures, set up before the run's entry unit and torn down after it,
// and global configurations: user observers that register themselves.
#ifndef QUILL_TEST_TREE_GLOBAL_FIXTURE_HPP
#define QUILL_TEST_TREE_GLOBAL_FIXTURE_HPP

#include <quill/detail/config.hpp>
#include <quill/test/tree/fixture_access.hpp>
#include <quill/test/tree/observer.hpp>

namespace quill::unit_test {

// A global fixture: registers itself with the framework when constructed and
// unregisters when destroyed.
class QUILL_TEST_DECL global_fixture {
public:
    global_fixture();
    virtual ~global_fixture();

    // Run before the entry unit and after it.
    virtual void setup() = 0;
    virtual void teardown() = 0;

    // Takes the fixture out of the framework's list; the destructor does too.
    void unregister_from_framework();

    global_fixture(global_fixture const&) = delete;
    global_fixture& operator=(global_fixture const&) = delete;

private:
    bool m_registered = false;
};

// An observer that registers itself with the framework when constructed and
// unregisters when destroyed.
class QUILL_TEST_DECL global_configuration : public test_observer {
public:
    global_configuration();
    ~global_configuration() override;

    int priority() override { return 1; }
    // Takes the observer out of the framework's list; the destructor does too.
    void unregister_from_framework();

    global_configuration(global_configuration const&) = delete;
    global_configuration& operator=(global_configuration const&) = delete;

private:
    bool m_registered = false;
};

namespace ut_detail {

// The global fixture behind QUILL_GLOBAL_FIXTURE: an F lives from setup to
// teardown; F's own setup() and teardown(), when it has them, run in between.
template <class F>
class global_fixture_impl : public global_fixture {
public:
    void setup() override { m_fixture.setup(); }
    void teardown() override { m_fixture.teardown(); }

private:
    fixture_object<F> m_fixture;
};

} // namespace ut_detail
} // namespace quill::unit_test

#endif
