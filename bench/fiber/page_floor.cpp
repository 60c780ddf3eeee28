// What the skynet tree costs the kernel alone under the defaults: the stacks
// of 1,111,111 fibers obtained as default_stack lays them out (16,384 guarded
// mappings, then 128 KiB stacks carved from 32 MiB reservations aligned to
// their size), one page touched at the top of each, as a fiber launched and
// not yet run holds it, then all of them given back. No fiber runs: the time
// and peak resident memory of this program are the floor the defaults sit on
// when every fiber of the tree is alive at once.
//
//   bench_fiber_page_floor [stacks]
#include <sys/mman.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t page = 4096;
constexpr std::size_t stack_bytes = 128 * 1024;
constexpr std::size_t slab_bytes = std::size_t{32} << 20;
constexpr long guarded = 16384;

char* map(std::size_t size) {
    void* const p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        std::perror("mmap");
        std::exit(1);
    }
    return static_cast<char*>(p);
}

char* aligned_slab() {
    auto const start = reinterpret_cast<std::uintptr_t>(map(2 * slab_bytes));
    std::uintptr_t const aligned = (start + slab_bytes - 1) & ~(slab_bytes - 1);
    if (aligned != start)
        ::munmap(reinterpret_cast<void*>(start), aligned - start);
    if (std::uintptr_t const tail = start + slab_bytes - aligned)
        ::munmap(reinterpret_cast<char*>(aligned) + slab_bytes, tail);
    return reinterpret_cast<char*>(aligned);
}

} // namespace

int main(int argc, char** argv) {
    long const stacks = argc > 1 ? std::atol(argv[1]) : 1111111;
    auto const start = std::chrono::steady_clock::now();

    std::vector<char*> guarded_bases;
    std::vector<char*> slabs;
    std::size_t used = slab_bytes;
    for (long i = 0; i < stacks; ++i) {
        char* top = nullptr;
        if (i < guarded) {
            char* const base = map(stack_bytes + page);
            ::mprotect(base, page, PROT_NONE);
            guarded_bases.push_back(base);
            top = base + page + stack_bytes;
        } else {
            if (used + stack_bytes > slab_bytes) {
                slabs.push_back(aligned_slab());
                used = page; // the slab's header page
                slabs.back()[0] = 1;
            }
            top = slabs.back() + used + stack_bytes;
            used += stack_bytes;
        }
        // The context, the record and the first frames: the top page.
        top[-256] = 1;
    }
    for (char* base : guarded_bases)
        ::munmap(base, stack_bytes + page);
    for (char* slab : slabs)
        ::munmap(slab, slab_bytes);

    double const ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("page floor: %ld stacks, one page each, in %.0f ms\n", stacks, ms);
}
