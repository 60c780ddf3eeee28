// Counts the heap allocations of a program through operator new, so that a
// test or a benchmark can show that a path allocates nothing. A program that
// uses it adds tests/support/allocation_counter.cpp to its sources.
//
// On Windows the libraries allocate through the run-time DLL, which this
// program's replacement does not reach: there only the program's own
// allocations (inline code, templates) are counted.
#ifndef QUILL_TESTS_ALLOCATION_COUNTER_HPP
#define QUILL_TESTS_ALLOCATION_COUNTER_HPP

#include <cstddef>

namespace quill_test {

// Allocations made so far by the whole program (every thread).
std::size_t allocations() noexcept;

} // namespace quill_test

#endif
