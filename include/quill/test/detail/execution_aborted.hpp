// execution_aborted on its own, for the checks that let it through: thrown
// out of a monitored call to end it quietly.
#ifndef QUILL_TEST_DETAIL_EXECUTION_ABORTED_HPP
#define QUILL_TEST_DETAIL_EXECUTION_ABORTED_HPP

#include <quill/detail/config.hpp>

namespace quill {

// Thrown out of a monitored call to end it quietly: execute returns 0.
struct QUILL_SYMBOL_VISIBLE execution_aborted {};

} // namespace quill

#endif
