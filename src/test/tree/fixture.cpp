// The unit fixtures' code that test sources need not compile.
#include <quill/test/tree/fixture.hpp>

namespace quill::unit_test {

function_based_fixture::function_based_fixture(function<void()> const& setup,
                                               function<void()> const& teardown)
    : m_setup(setup), m_teardown(teardown) {}

} // namespace quill::unit_test
