/*
 * Returns the version string of the headers this library was compiled with.
 */
#include <quill/linked_version.hpp>
#include <quill/version.hpp>

extern "C" char const* quill_unit_test_framework_version(void) {
    return QUILL_VERSION_STRING;
}
