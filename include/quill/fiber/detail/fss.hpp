// The cleanup of one fiber-specific storage key: an intrusively counted
// function object called with the stored pointer when its fiber ends.
#ifndef QUILL_FIBER_DETAIL_FSS_HPP
#define QUILL_FIBER_DETAIL_FSS_HPP

#include <quill/detail/config.hpp>

#include <atomic>
#include <cstdint>

namespace quill::fibers::detail {

class QUILL_SYMBOL_VISIBLE fss_cleanup_function {
public:
    fss_cleanup_function() noexcept = default;
    fss_cleanup_function(fss_cleanup_function const&) = delete;
    fss_cleanup_function& operator=(fss_cleanup_function const&) = delete;
    virtual ~fss_cleanup_function() = default;
    virtual void operator()(void* data) = 0;

    friend void intrusive_ptr_add_ref(fss_cleanup_function* f) noexcept {
        f->m_use_count.fetch_add(1, std::memory_order_relaxed);
    }
    friend void intrusive_ptr_release(fss_cleanup_function* f) noexcept {
        if (f->m_use_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete f;
    }

private:
    std::atomic<std::uint64_t> m_use_count{0};
};

} // namespace quill::fibers::detail

#endif
