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

} // namespace quill::debug::platform

#endif
