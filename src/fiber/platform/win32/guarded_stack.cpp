// Windows: one committed region, its lowest page made inaccessible (not
// PAGE_GUARD, which would fire once and then let the overrun through).
// Committed pages take memory only once they are touched.
#include "fiber/detail/guarded_stack_fallback.hpp"

#include <quill/context/stack_traits.hpp>
#include <quill/fiber/detail/guarded_stack.hpp>

#include <cstdint>

#include <windows.h>

namespace quill::fibers::detail {

quill::context::stack_context allocate_guarded_stack(std::size_t size, bool guard_required) {
    std::size_t const page = quill::context::stack_traits::page_size();
    if (!guard_required && !guard_worth_trying())
        return allocate_unguarded_stack(size, false);
    void* const base =
        ::VirtualAlloc(nullptr, size + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!base)
        return guard_refused(size, guard_required);
    DWORD old = 0;
    if (!::VirtualProtect(base, page, PAGE_NOACCESS, &old)) {
        ::VirtualFree(base, 0, MEM_RELEASE);
        return guard_refused(size, guard_required);
    }
    return guarded_stack_at(base, page, size);
}

void release_guarded_stack(quill::context::stack_context const& stack) noexcept {
    std::size_t const page = quill::context::stack_traits::page_size();
    if (release_unguarded_stack(stack, page))
        return;
    ::VirtualFree(static_cast<char*>(stack.sp) - stack.size - page, 0, MEM_RELEASE);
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
