// Windows: reservations whose stacks are committed one by one; the pages
// between them, reserved and never committed, are the guards: any access
// is an access violation (unlike PAGE_GUARD, which fires once and then lets
// the overrun through), and they cost no memory and no system call.
// Committed pages take memory only once they are touched.
#include "fiber/detail/guarded_stack_fallback.hpp"

#include <cstdint>

#include <windows.h>

namespace quill::fibers::detail {

bool guards_inside_reservations() noexcept {
    return true;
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
        if (void* const base =
                ::VirtualAlloc(reinterpret_cast<void*>(aligned), size, MEM_RESERVE, PAGE_NOACCESS))
            return base;
    }
    return nullptr;
}

bool commit_pages(void* base, std::size_t size) noexcept {
    return ::VirtualAlloc(base, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

bool install_guard(void*, std::size_t) noexcept {
    return true; // not committed: inaccessible already
}

void release_pages(void* base, std::size_t) noexcept {
    ::VirtualFree(base, 0, MEM_RELEASE);
}

void* map_guarded_pages(std::size_t size, std::size_t guard) noexcept {
    char* const base =
        static_cast<char*>(::VirtualAlloc(nullptr, size + guard, MEM_RESERVE, PAGE_NOACCESS));
    if (!base)
        return nullptr;
    if (!commit_pages(base + guard, size)) {
        ::VirtualFree(base, 0, MEM_RELEASE);
        return nullptr;
    }
    return base;
}

void unmap_guarded_pages(void* base, std::size_t, std::size_t) noexcept {
    ::VirtualFree(base, 0, MEM_RELEASE);
}

} // namespace quill::fibers::detail
