// POSIX: anonymous mappings, not reserved against swap: pages become
// resident when touched. Where the kernel has guard markers (Linux 6.13 and
// later, madvise(MADV_GUARD_INSTALL)), a guard inside a reservation is one:
// no mapping of its own and no mprotect, which holds the process's
// memory-map lock for writing while every other thread that maps, unmaps or
// faults waits, and splits the mapping, so that the guards of many stacks
// would exhaust the process's count of mappings.
#include "fiber/detail/guarded_stack_fallback.hpp"

#include <quill/context/stack_traits.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#ifndef MAP_NORESERVE
#define MAP_NORESERVE 0
#endif
#ifndef MAP_STACK
#define MAP_STACK 0
#endif
#if defined(__linux__) && !defined(MADV_GUARD_INSTALL)
#define MADV_GUARD_INSTALL 102
#endif

namespace quill::fibers::detail {

namespace {

bool markers_work() noexcept {
#if defined(MADV_GUARD_INSTALL)
    // QUILL_FIBER_GUARD_MARKERS=0 behaves as a kernel without them (tests).
    if (char const* setting = std::getenv("QUILL_FIBER_GUARD_MARKERS"))
        if (std::strcmp(setting, "0") == 0)
            return false;
    std::size_t const page = quill::context::stack_traits::page_size();
    void* const probe = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    bool const works = ::madvise(probe, page, MADV_GUARD_INSTALL) == 0;
    ::munmap(probe, 2 * page);
    return works;
#else
    return false;
#endif
}

} // namespace

bool guards_inside_reservations() noexcept {
    static bool const available = markers_work();
    return available;
}

void* reserve_pages(std::size_t size, std::size_t alignment) noexcept {
    std::size_t const page = quill::context::stack_traits::page_size();
    std::size_t const slack = alignment > page ? alignment : 0;
    void* const mapped = ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    if (!slack)
        return mapped;
    // Trim the mapping to the aligned part.
    auto const start = reinterpret_cast<std::uintptr_t>(mapped);
    std::uintptr_t const aligned = (start + alignment - 1) & ~(alignment - 1);
    if (aligned != start)
        ::munmap(mapped, aligned - start);
    if (std::size_t const tail = start + slack - aligned)
        ::munmap(reinterpret_cast<char*>(aligned) + size, tail);
    return reinterpret_cast<void*>(aligned);
}

bool commit_pages(void*, std::size_t) noexcept {
    return true; // reserved pages are usable already
}

bool install_guard([[maybe_unused]] void* base, [[maybe_unused]] std::size_t size) noexcept {
#if defined(MADV_GUARD_INSTALL)
    return ::madvise(base, size, MADV_GUARD_INSTALL) == 0;
#else
    return false;
#endif
}

void release_pages(void* base, std::size_t size) noexcept {
    ::munmap(base, size);
}

void* map_guarded_pages(std::size_t size, std::size_t guard) noexcept {
    void* const base = ::mmap(nullptr, size + guard, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    if (::mprotect(base, guard, PROT_NONE) != 0) {
        ::munmap(base, size + guard);
        return nullptr;
    }
    return base;
}

void unmap_guarded_pages(void* base, std::size_t size, std::size_t guard) noexcept {
    ::munmap(base, size + guard);
}

} // namespace quill::fibers::detail
