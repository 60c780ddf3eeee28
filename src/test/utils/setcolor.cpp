#include <quill/test/utils/setcolor.hpp>

#include "test/utils/console.hpp"

#include <iostream>

namespace quill::unit_test::utils {

void apply_color(std::ostream& os, color_scope& scope) noexcept {
    // Checked first so that a disabled scope touches nothing at all.
    if (!scope.enabled)
        return;
    if (&os == &std::cout)
        console::apply(console::standard_stream::output, os, scope, console::platform_device());
    else if (&os == &std::cerr)
        console::apply(console::standard_stream::error, os, scope, console::platform_device());
}

} // namespace quill::unit_test::utils
