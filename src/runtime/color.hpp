// The colour scopes of the usage and help texts.
#ifndef QUILL_SRC_RUNTIME_COLOR_HPP
#define QUILL_SRC_RUNTIME_COLOR_HPP

#include <quill/test/utils/setcolor.hpp>

namespace quill::runtime::detail {

using unit_test::utils::attr_bright;
using unit_test::utils::color_current;
using unit_test::utils::color_green;
using unit_test::utils::color_yellow;
using unit_test::utils::scoped_color;

} // namespace quill::runtime::detail

#endif
