// Debugger support: is a debugger watching, break into it, start one for the
// running process.
#ifndef QUILL_TEST_DEBUG_HPP
#define QUILL_TEST_DEBUG_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <string>

namespace quill::debug {

// What a debugger starter set with set_debugger is told about the process to
// attach to (only where the platform lets the caller choose the debugger).
struct dbg_startup_info {
    long pid = 0;                    // the process to attach to
    bool break_after_attach = false; // stop in the debugger once attached
    cstring debugger;                // the id given to set_debugger
};

// Starts a debugger for the process described.
using dbg_starter = function<void(dbg_startup_info const&)>;

// True when a debugger watches the process.
QUILL_EXECUTION_MONITOR_DECL bool under_debugger();
// Stops in the debugger; without one the system decides what happens.
QUILL_EXECUTION_MONITOR_DECL void debugger_break();
// Starts the system's debugger for this process and waits until it is
// attached; false when there is one already or it cannot be started.
QUILL_EXECUTION_MONITOR_DECL bool attach_debugger(bool break_after_attach = true);
// Chooses the debugger that attach_debugger starts; returns the previous one.
QUILL_EXECUTION_MONITOR_DECL std::string set_debugger(cstring debugger_id,
                                                      dbg_starter starter = dbg_starter());

// Memory-leak detection: no effect on the supported platforms.
QUILL_EXECUTION_MONITOR_DECL void detect_memory_leaks(bool on, cstring report_file = cstring());
QUILL_EXECUTION_MONITOR_DECL void break_memory_alloc(long allocation_number);

} // namespace quill::debug

#endif
