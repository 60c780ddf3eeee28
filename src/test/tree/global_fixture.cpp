// Global fixtures and global configurations register themselves.
#include <quill/test/framework.hpp>
#include <quill/test/tree/global_fixture.hpp>

namespace quill::unit_test {

global_fixture::global_fixture() {
    // m_registered is set after the call, once the framework knows the object.
    framework::register_global_fixture(*this);
    m_registered = true;
}

global_fixture::~global_fixture() {
    unregister_from_framework();
}

// May run before the destructor does; the cleared flag turns the second call into a no-op.
void global_fixture::unregister_from_framework() {
    if (m_registered)
        framework::deregister_global_fixture(*this);
    m_registered = false;
}

global_configuration::global_configuration() {
    // Enters the framework as an observer, not as a fixture, and so must leave through
    // deregister_observer.
    framework::register_observer(*this);
    m_registered = true;
}

global_configuration::~global_configuration() {
    unregister_from_framework();
}

void global_configuration::unregister_from_framework() {
    if (m_registered)
        framework::deregister_observer(*this);
    m_registered = false;
}

} // namespace quill::unit_test
