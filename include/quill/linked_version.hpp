// The version each Quill library was built as. A program can compare them with
// QUILL_VERSION_STRING to detect that it loaded libraries of another release.
#ifndef QUILL_LINKED_VERSION_HPP
#define QUILL_LINKED_VERSION_HPP

#include <quill/detail/config.hpp>

extern "C" {
// The version string ("0.1.0") of each library as it was built.
QUILL_TEST_DECL char const* quill_unit_test_framework_version(void);
QUILL_PRG_EXEC_MONITOR_DECL char const* quill_prg_exec_monitor_version(void);
QUILL_FILESYSTEM_DECL char const* quill_filesystem_version(void);
QUILL_FIBERS_DECL char const* quill_fiber_version(void);
QUILL_CONTEXT_DECL char const* quill_context_version(void);
}

#endif
