// Windows: one committed region, its lowest page made inaccessible (not
// PAGE_GUARD, which would fire once and then let the overrun through).
// Committed pages take memory only once they are touched.
#include "fiber/detail/guarded_stack_fallback.hpp"

#include <quill/context/stack_traits.hpp>

#include <cstdint>

#include <windows.h>

namespace quill::fibers::detail {

void* map_guarded_pages(std::size_t size, std::size_t page) noexcept {
    void* const base =
        ::VirtualAlloc(nullptr, size + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!base)
        return nullptr;
    DWORD old = 0;
    if (!::VirtualProtect(base, page, PAGE_NOACCESS, &old)) {
        ::VirtualFree(base, 0, MEM_RELEASE);
        return nullptr;
    }
    return base;
}

void unmap_guarded_pages(void* base, std::size_t, std::size_t) noexcept {
    ::VirtualFree(base, 0, MEM_RELEASE);
}

void* reserve_pages(std::size_t size, std::size_t alignment) noexcept {
    // Reserve more than needed to find an aligned address, give it back and
    // take the aligned part; another thread may take the address in between,
    // hence the retries.
    for (int attempt = 0; attempt < 8; ++attempt) {
        void* const probe = ::VirtualAlloc(nullptr, size + alignment, MEM_RESERVE, PAGE_NOACCESS);
        if (!probe)
            return nullptr;
        auto const aligned =
            (reinterpret_cast<std::uintptr_t>(probe) + alignment - 1) & ~(alignment - 1);
        ::VirtualFree(probe, 0, MEM_RELEASE);
        if (void* const base = ::VirtualAlloc(reinterpret_cast<void*>(aligned), size,
                                              MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
            return base;
    }
    return nullptr;
}

void release_pages(void* base, std::size_t) noexcept {
    ::VirtualFree(base, 0, MEM_RELEASE);
}

} // namespace quill::fibers::detail
