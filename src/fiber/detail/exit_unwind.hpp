// What a fiber's waits throw when the process ends with the fiber blocked for
// good: it unwinds the fiber's stack, running its destructors, and the fiber
// then ends as if its function had returned. Not a std::exception, so that
// the usual handlers let it pass.
#ifndef QUILL_SRC_FIBER_DETAIL_EXIT_UNWIND_HPP
#define QUILL_SRC_FIBER_DETAIL_EXIT_UNWIND_HPP

namespace quill::fibers::detail {

struct exit_unwind {};

} // namespace quill::fibers::detail

#endif
