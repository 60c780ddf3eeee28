// The "skynet" tree: each fiber spawns ten children down to the leaves and
// sums what they return. Shared by both benchmark programs.
#ifndef QUILL_BENCH_FIBER_SKYNET_HPP
#define QUILL_BENCH_FIBER_SKYNET_HPP

#include <quill/fiber.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace skynet {

namespace qf = quill::fibers;

// The stack bytes in use and their peak.
inline std::atomic<std::size_t>& live_bytes() noexcept {
    static std::atomic<std::size_t> bytes{0};
    return bytes;
}
inline std::atomic<std::size_t>& peak_bytes() noexcept {
    static std::atomic<std::size_t> bytes{0};
    return bytes;
}

// Stacks of one size (the default allocator's, or Inner's), counted.
template <class Inner = qf::default_stack>
class counted_stack {
public:
    explicit counted_stack(std::size_t size) noexcept : inner_(size) {}

    quill::context::stack_context allocate() const {
        quill::context::stack_context stack = inner_.allocate();
        std::size_t const now =
            live_bytes().fetch_add(stack.size, std::memory_order_relaxed) + stack.size;
        std::size_t seen = peak_bytes().load(std::memory_order_relaxed);
        while (now > seen &&
               !peak_bytes().compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
        return stack;
    }
    void deallocate(quill::context::stack_context const& stack) const noexcept {
        live_bytes().fetch_sub(stack.size, std::memory_order_relaxed);
        inner_.deallocate(stack);
    }

private:
    Inner inner_;
};

// A leaf returns its number; an inner fiber the sum of its ten children,
// each on a stack from `salloc`. With launch::immediate each child runs at
// once and its parent is made ready (and may be stolen by an idle thread);
// the tree is walked depth first, so few fibers exist at a time.
template <class Stack>
void node(std::uint64_t& result, std::uint64_t num, std::uint64_t size, Stack salloc,
          qf::launch policy) {
    if (size == 1) {
        result = num;
        return;
    }
    std::uint64_t sums[10] = {};
    qf::fiber children[10];
    std::uint64_t const child = size / 10;
    for (int i = 0; i < 10; ++i)
        children[i] = qf::fiber(policy, std::allocator_arg, salloc, node<Stack>, std::ref(sums[i]),
                                num + i * child, child, salloc, policy);
    result = 0;
    for (int i = 0; i < 10; ++i) {
        children[i].join();
        result += sums[i];
    }
}

template <class Stack>
std::uint64_t run(std::uint64_t leaves, Stack const& salloc, qf::launch policy) {
    std::uint64_t result = 0;
    qf::fiber(policy, std::allocator_arg, salloc, node<Stack>, std::ref(result), std::uint64_t{0},
              leaves, salloc, policy)
        .join();
    return result;
}

// Counting the stack bytes in use (take_peak_stack_mib).
template <class Inner = qf::default_stack>
std::uint64_t run_counted(std::uint64_t leaves, std::size_t stack_size, qf::launch policy) {
    return run(leaves, counted_stack<Inner>(stack_size), policy);
}

inline std::uint64_t expected(std::uint64_t leaves) {
    return leaves * (leaves - 1) / 2;
}

// Peak stack memory since the last call, in MiB.
inline double take_peak_stack_mib() {
    double const mib = static_cast<double>(peak_bytes().load()) / (1024.0 * 1024.0);
    peak_bytes().store(live_bytes().load());
    return mib;
}

} // namespace skynet

#endif
