// Starting a child of an isolated run or of a death check: this executable
// with its own arguments, asked by QUILL_TEST_CHILD what to run, and without
// the variables by which test runners and the isolated run itself address
// the parent (the child writes no documents, joins no shard, starts no
// children of its own but for death checks).
#ifndef QUILL_SRC_TEST_ISOLATION_CHILD_START_HPP
#define QUILL_SRC_TEST_ISOLATION_CHILD_START_HPP

#include "test/isolation/child_process.hpp"
#include "test/isolation/child_request.hpp"

#include <memory>

namespace quill::unit_test::isolation {

std::unique_ptr<child_process> start_child(child_request const& request, capture_file& out,
                                           capture_file& err);

// The last lines of a child's standard error, for a failure that names it.
std::string tail_of(std::string const& text, std::size_t max_bytes = 2000);

} // namespace quill::unit_test::isolation

#endif
