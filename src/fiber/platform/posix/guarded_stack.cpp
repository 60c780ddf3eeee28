// POSIX: one anonymous mapping, its lowest page made inaccessible. The
// mapping is not reserved against swap: pages become resident when touched.
// Where the kernel has guard markers (Linux 6.13 and later), the guard page
// is one: no second mapping per stack, and no mprotect, which holds the
// process's memory-map lock for writing while every other thread that maps,
// unmaps or faults waits.
#include "fiber/detail/guarded_stack_fallback.hpp"

#include <quill/context/stack_traits.hpp>

#include <cstdint>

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

void* map_guarded_pages(std::size_t size, std::size_t page) noexcept {
    void* const base = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
#if defined(MADV_GUARD_INSTALL)
    if (::madvise(base, page, MADV_GUARD_INSTALL) == 0)
        return base;
#endif
    // Each guard splits the mapping in two, so the guards of many stacks
    // exhaust the process's mapping count.
    if (::mprotect(base, page, PROT_NONE) != 0) {
        ::munmap(base, size + page);
        return nullptr;
    }
    return base;
}

void unmap_guarded_pages(void* base, std::size_t size, std::size_t page) noexcept {
    ::munmap(base, size + page);
}

void* reserve_pages(std::size_t size, std::size_t alignment) noexcept {
    std::size_t const page = quill::context::stack_traits::page_size();
    std::size_t const slack = alignment > page ? alignment : 0;
    void* const mapped = ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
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

void release_pages(void* base, std::size_t size) noexcept {
    ::munmap(base, size);
}

} // namespace quill::fibers::detail
