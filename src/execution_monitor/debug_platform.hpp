// The platform's side of the debugger functions.
#ifndef QUILL_SRC_TEST_MONITOR_DEBUG_PLATFORM_HPP
#define QUILL_SRC_TEST_MONITOR_DEBUG_PLATFORM_HPP

#include <quill/test/debug.hpp>

#include <string>

namespace quill::debug::platform {

bool under_debugger() noexcept;
void debugger_break() noexcept;
bool attach_debugger(bool break_after_attach) noexcept;
std::string set_debugger(cstring debugger_id, dbg_starter starter);

// What the execution monitor asks before each call: under_debugger, unless
// the platform, where a fresh answer is costly, puts in (while the library
// loads) a query that may answer from a very recent reading.
using presence_query = bool (*)() noexcept;
extern presence_query monitor_under_debugger;

} // namespace quill::debug::platform

#endif
