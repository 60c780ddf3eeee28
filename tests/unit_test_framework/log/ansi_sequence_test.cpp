// The escape sequences that show console attributes on a terminal.
#include "test/platform/posix/ansi_console.hpp"

#include "minitest.hpp"

#include <string>

namespace {

std::string sequence(std::uint16_t attributes) {
    char text[32];
    return std::string(text, quill::unit_test::console::ansi_sequence(attributes, text));
}

} // namespace

MINITEST_CASE(ansi_sequences) {
    struct row {
        std::uint16_t attributes;
        char const* text;
    } const rows[] = {
        {0x0007, "\033[0m"},      // the terminal's own appearance
        {0x000C, "\033[0;1;31m"}, // bright red
        {0x000F, "\033[0;1m"},    // bright, own colour
        {0x8004, "\033[0;4;31m"}, // underlined red
        {0x0001, "\033[0;34m"},   {0x0006, "\033[0;33m"}, {0x0003, "\033[0;36m"},
        {0x0000, "\033[0;30m"},   {0x0047, "\033[0;41m"}, {0x801A, "\033[0;1;4;32;44m"},
    };
    for (row const& r : rows)
        MINITEST_CHECK_EQUAL(sequence(r.attributes), r.text);
}
