/*
 * Builds one complete SGR sequence from console attribute bits. It begins with the reset code 0,
 * so the result does not depend on what was set before, and default colours need no code of their
 * own.
 */
#include "test/platform/posix/ansi_console.hpp"

namespace quill::unit_test::console {

namespace {

// Console colour bits (red 4, green 2, blue 1) to the terminal's colour
// numbers (red 1, green 2, blue 4).
constexpr char ansi_digit(unsigned bits) noexcept {
    return static_cast<char>('0' + (((bits & 4) ? 1 : 0) | (bits & 2) | ((bits & 1) ? 4 : 0)));
}

} // namespace

std::size_t ansi_sequence(std::uint16_t attributes, char* out) noexcept {
    std::size_t n = 0;
    auto put = [&](char c) { out[n++] = c; };
    put('\033');
    put('[');
    put('0');
    if (attributes != terminal_default) {
        if (attributes & intensity_bit) {
            put(';');
            put('1');
        }
        if (attributes & underscore_bit) {
            put(';');
            put('4');
        }
        unsigned const fg = attributes & foreground_mask;
        if (fg != 7) {
            put(';');
            put('3');
            put(ansi_digit(fg));
        }
        unsigned const bg = (attributes & background_mask) >> 4;
        if (bg != 0) {
            put(';');
            put('4');
            put(ansi_digit(bg));
        }
    }
    put('m');
    // The longest result, with both flags and both colours, is 14 characters. No terminating null
    // is written, so callers must use this length.
    return n;
}

} // namespace quill::unit_test::console
