// The count of a counted_ptr's object, changed atomically.
#include <quill/test/tree/counted_ptr.hpp>

#include <atomic>

namespace quill::unit_test::ut_detail {

void counted_retain(counted_block* block) noexcept {
    std::atomic_ref<long>(block->m_count).fetch_add(1, std::memory_order_relaxed);
}

void counted_release(counted_block* block) noexcept {
    // The last owner sees every write the others made to the object.
    if (std::atomic_ref<long>(block->m_count).fetch_sub(1, std::memory_order_acq_rel) == 1)
        block->m_destroy(block);
}

} // namespace quill::unit_test::ut_detail
