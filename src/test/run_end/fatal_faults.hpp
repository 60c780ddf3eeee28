// The platform's ways for a process to die of a fault: fatal signals on
// POSIX, unhandled exceptions and the abort signal on Windows. While
// installed, each such fault first calls the given function with a text
// naming it (static storage), then goes on to the handling that was there
// before, so the process still ends as it would have.
#ifndef QUILL_SRC_TEST_RUN_END_FATAL_FAULTS_HPP
#define QUILL_SRC_TEST_RUN_END_FATAL_FAULTS_HPP

namespace quill::unit_test::framework::impl::fatal_faults {

using last_words = void (*)(char const* reason) noexcept;

void install(last_words on_fault) noexcept;
void remove() noexcept;

} // namespace quill::unit_test::framework::impl::fatal_faults

#endif
