/*
 * Works out console text attributes for a colour scope and applies them through a device: apply()
 * saves the current attributes, compose() merges the scope's colour into them, and a reset writes
 * the saved value back.
 */
#include "test/utils/console.hpp"

namespace quill::unit_test::console {

namespace {

// The console's bits for each colour (red 4, green 2, blue 1).
constexpr std::uint16_t console_bits[8] = {0, 4, 2, 6, 1, 5, 3, 7};

} // namespace

// Keeps the background but drops the old intensity and underscore: colour 1, bright, on 0x71 gives
// 4 | 0x70 | 8 = 0x7C.
std::uint16_t compose(utils::color_scope const& scope, std::uint16_t current) noexcept {
    std::uint16_t const fg = scope.foreground <= utils::color_white
                                 ? console_bits[scope.foreground]
                                 : static_cast<std::uint16_t>(current & foreground_mask);
    std::uint16_t attributes = static_cast<std::uint16_t>(fg | (current & background_mask));
    if (scope.attr == utils::attr_bright)
        attributes |= intensity_bit;
    else if (scope.attr == utils::attr_underline)
        attributes |= underscore_bit;
    return attributes;
}

void apply(standard_stream which, std::ostream& os, utils::color_scope& scope,
           device& dev) noexcept {
    if (!scope.enabled || !dev.attached(which))
        return;
    if (scope.reset && scope.cell) {
        dev.set_attributes(which, os, *scope.cell);
        *scope.cell = 0;
        return;
    }
    std::uint16_t current = 0;
    if (!dev.get_attributes(which, current))
        return;
    // Saved once, so applying the scope again cannot replace the original attributes with coloured
    // ones.
    if (scope.cell && !scope.saved) {
        *scope.cell = current;
        scope.saved = true;
    }
    dev.set_attributes(which, os, compose(scope, current));
}

} // namespace quill::unit_test::console
