// Splits the cases below a unit into shards: the cases linked by a
// dependency (directly, through a suite or through other cases) stay
// together, and the groups are dealt out so that every shard gets about as
// many enabled cases as the others. The same tree always gives the same
// shards.
#ifndef QUILL_SRC_TEST_RUN_END_SHARD_PARTITION_HPP
#define QUILL_SRC_TEST_RUN_END_SHARD_PARTITION_HPP

#include <quill/test/tree/test_unit.hpp>

#include <vector>

namespace quill::unit_test::framework::impl {

// The cases of shard `index` of `total`, in tree order.
std::vector<unit_id> shard_cases(test_unit const& root, unsigned total, unsigned index);

} // namespace quill::unit_test::framework::impl

#endif
