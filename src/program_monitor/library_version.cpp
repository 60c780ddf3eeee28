/*
 * Gives C callers the version string compiled into the library itself.
 */
#include <quill/linked_version.hpp>
#include <quill/version.hpp>

extern "C" char const* quill_prg_exec_monitor_version(void) {
    return QUILL_VERSION_STRING;
}
