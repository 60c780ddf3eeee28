// The count of a counted_ptr's object, changed atomically.
#include <quill/test/tree/counted_ptr.hpp>

#include <atomic>

namespace quill::unit_test::ut_detail {

#if defined(__cpp_lib_atomic_ref)
void counted_retain(counted_block* block) noexcept {
    std::atomic_ref<long>(block->m_count).fetch_add(1, std::memory_order_relaxed);
}

void counted_release(counted_block* block) noexcept {
    // The last owner sees every write the others made to the object.
    if (std::atomic_ref<long>(block->m_count).fetch_sub(1, std::memory_order_acq_rel) == 1)
        block->m_destroy(block);
}
#else
// Standard libraries without atomic_ref (libc++ 14): the compiler's own
// atomic operations on the plain count.
void counted_retain(counted_block* block) noexcept {
    __atomic_fetch_add(&block->m_count, 1, __ATOMIC_RELAXED);
}

void counted_release(counted_block* block) noexcept {
    if (__atomic_fetch_sub(&block->m_count, 1, __ATOMIC_ACQ_REL) == 1)
        block->m_destroy(block);
}
#endif

} // namespace quill::unit_test::ut_detail
