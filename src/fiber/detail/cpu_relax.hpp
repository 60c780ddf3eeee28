// The spin-wait hint of the processor.
#ifndef QUILL_SRC_FIBER_DETAIL_CPU_RELAX_HPP
#define QUILL_SRC_FIBER_DETAIL_CPU_RELAX_HPP

#include <immintrin.h>

namespace quill::fibers::detail {

inline void cpu_relax() noexcept {
    _mm_pause();
}

} // namespace quill::fibers::detail

#endif
