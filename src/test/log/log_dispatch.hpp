// What the assertion tools ask the log dispatcher beyond its public
// interface: whether an entry of a level would be written anywhere, so that
// passing checks nobody listens to skip formatting altogether.
#ifndef QUILL_SRC_TEST_LOG_LOG_DISPATCH_HPP
#define QUILL_SRC_TEST_LOG_LOG_DISPATCH_HPP

#include <quill/test/detail/log_enums.hpp>

namespace quill::unit_test::log_dispatch {

// True when an entry at `level` reaches some active logger, or when an entry
// is still in progress (the next entry then has to close it).
bool entry_matters(log_level level) noexcept;

// When no logger would write an entry at `level`, does what writing it would
// have done (each stream's formatting state is reset and the non-persistent
// context texts are dropped) and returns true; otherwise returns false and
// does nothing.
bool skip_entry(log_level level);

} // namespace quill::unit_test::log_dispatch

#endif
