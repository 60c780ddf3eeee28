/*
 * Forwards the public debugger functions to the platform layer and defines the pointer through
 * which the execution monitor asks for a debugger. The two memory functions at the end do nothing.
 */
#include <quill/test/debug.hpp>

#include "execution_monitor/debug_platform.hpp"

#include <utility>

namespace quill::debug {

// Constant-initialised: in place before any dynamic initialisation can
// replace it.
platform::presence_query platform::monitor_under_debugger = &platform::under_debugger;

// Goes straight to the platform, not through monitor_under_debugger, whose answer may rest on a
// recent reading.
bool under_debugger() {
    return platform::under_debugger();
}

void debugger_break() {
    platform::debugger_break();
}

bool attach_debugger(bool break_after_attach) {
    return platform::attach_debugger(break_after_attach);
}

std::string set_debugger(cstring debugger_id, dbg_starter starter) {
    return platform::set_debugger(debugger_id, std::move(starter));
}

void detect_memory_leaks(bool, cstring) {}

void break_memory_alloc(long) {}

} // namespace quill::debug
