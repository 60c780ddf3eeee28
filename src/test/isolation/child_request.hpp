// What makes this process a child of an isolated run or of a death check:
// the QUILL_TEST_CHILD variable its parent set, naming the cases to run and
// what the parent's log and observers want to hear of them.
#ifndef QUILL_SRC_TEST_ISOLATION_CHILD_REQUEST_HPP
#define QUILL_SRC_TEST_ISOLATION_CHILD_REQUEST_HPP

#include <quill/test/detail/log_enums.hpp>
#include <quill/test/tree/test_unit.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quill::unit_test::isolation {

inline constexpr char const* child_variable = "QUILL_TEST_CHILD";
inline constexpr char const* channel_variable = "QUILL_TEST_CHILD_CHANNEL";

struct child_request {
    // The cases to run, in this order.
    std::vector<unit_id> cases;
    // The least level some logger of the parent writes, and whether some
    // logger or observer there hears of passing checks.
    log_level threshold = level_nothing;
    bool log_passes = false;
    bool observe_passes = false;
    // A death check's process: the case, and which of its death checks (in
    // the order the case reaches them) runs its statement here.
    unit_id death_case = invalid_unit_id;
    std::uint32_t death_index = 0;

    bool for_death_check() const noexcept { return death_case != invalid_unit_id; }
    // The variable's value that asks for this.
    std::string encode() const;
};

// This process's request, or null when it is no child. Read once; a
// malformed value is a setup_error.
child_request const* this_child();

} // namespace quill::unit_test::isolation

#endif
