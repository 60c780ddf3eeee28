// Terminals driven by escape sequences. They cannot be asked for their current
// appearance, so the device keeps the attributes it last set for each stream,
// starting from the terminal's own appearance (white on black, the console's
// 0x0007), and expresses every change as one SGR sequence.
#ifndef QUILL_SRC_TEST_PLATFORM_POSIX_ANSI_CONSOLE_HPP
#define QUILL_SRC_TEST_PLATFORM_POSIX_ANSI_CONSOLE_HPP

#include "test/utils/console.hpp"

#include <cstddef>
#include <cstdint>

namespace quill::unit_test::console {

inline constexpr std::uint16_t terminal_default = 0x0007;

// Writes the escape sequence that shows `attributes` into `out` (at least 24
// characters) and returns its length. The terminal's own appearance is
// restored with a plain reset, so that light and dark themes keep their
// colours; white foreground and black background count as that appearance.
std::size_t ansi_sequence(std::uint16_t attributes, char* out) noexcept;

} // namespace quill::unit_test::console

#endif
