// Windows fiber costs, self-timed with QueryPerformanceCounter (Google
// Benchmark is not available for MinGW): a yield round trip between two
// fibers against the bare context round trip and a pair of Windows fibers,
// spawn and join, a mutex ping-pong and the skynet tree on one thread (on
// fixedsize_stack: see below); and the yield round trip under a program's
// own first-in first-out algorithm (bench/fiber/user_fifo.hpp) beside
// round_robin's.
//
// The three round trips are timed in interleaved rounds (bare, Windows
// fibers, yield, then again), so that a slower stretch of a noisy machine
// weighs on all three alike; each line gives the median and range of the
// rounds, the ratios those of the per-round ratios.
//
//   bench_fiber.exe [rounds]
#include "skynet.hpp"
#include "user_fifo.hpp"

#include <quill/context/fcontext.hpp>
#include <quill/fiber.hpp>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace qf = quill::fibers;
namespace qc = quill::context;

namespace {

double now_ns() {
    static LARGE_INTEGER const frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart);
}

template <class F>
double per_op_ns(long n, F&& f) {
    double const start = now_ns();
    for (long i = 0; i < n; ++i)
        f();
    return (now_ns() - start) / static_cast<double>(n);
}

void bare_entry(qc::fcontext_transfer t) {
    for (;;)
        t = qc::jump_fcontext(t.from, nullptr);
}

void* main_fiber = nullptr;
void WINAPI windows_fiber(void*) {
    for (;;)
        SwitchToFiber(main_fiber);
}

// Median, lowest and highest of a set of figures.
struct spread {
    double median, low, high;
};
spread spread_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t const n = v.size();
    double const median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}
void print_row(char const* name, std::vector<double> const& ns, char const* per,
               std::vector<double> const& ratio_a, char const* a,
               std::vector<double> const& ratio_b = {}, char const* b = nullptr) {
    spread const t = spread_of(ns);
    std::printf("%-26s %6.1f ns (%.1f-%.1f)", name, t.median, t.low, t.high);
    if (!ratio_a.empty()) {
        spread const r = spread_of(ratio_a);
        std::printf("  %s%.2fx %s (%.2f-%.2f)", per, r.median, a, r.low, r.high);
    }
    if (!ratio_b.empty()) {
        spread const r = spread_of(ratio_b);
        std::printf(", %.2fx %s (%.2f-%.2f)", r.median, b, r.low, r.high);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    int const rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    long const n = 500000;

    std::size_t const size = 64 * 1024;
    char* stack = static_cast<char*>(std::malloc(size));
    qc::fcontext_t other = qc::make_fcontext(stack + size, size, bare_entry);

    std::atomic<bool> stop{false};
    qf::fiber partner([&stop] {
        while (!stop.load(std::memory_order_relaxed))
            qf::this_fiber::yield();
    });

    // A yield round trip on a thread whose algorithm is Algo.
    auto yield_with = [n](auto algorithm) {
        double ns = 0;
        bench::on_thread_with<decltype(algorithm)>([&] {
            std::atomic<bool> done{false};
            qf::fiber mate([&done] {
                while (!done.load(std::memory_order_relaxed))
                    qf::this_fiber::yield();
            });
            qf::this_fiber::yield();
            ns = per_op_ns(n, [] { qf::this_fiber::yield(); });
            done = true;
            mate.join();
        });
        return ns;
    };

    // One round: the round trips, one after the other.
    struct round_times {
        double bare, windows, yield, fifo_private, fifo_declared;
    };
    auto time_round = [&] {
        round_times t{};
        t.bare = per_op_ns(n, [&] { other = qc::jump_fcontext(other, nullptr).from; });
        // The thread is a Windows fiber only for this part: the fiber
        // library's contexts carry the thread block's fiber word as they
        // find it.
        main_fiber = ConvertThreadToFiber(nullptr);
        void* win = CreateFiber(64 * 1024, windows_fiber, nullptr);
        t.windows = per_op_ns(n, [&] { SwitchToFiber(win); });
        DeleteFiber(win);
        ConvertFiberToThread();
        t.yield = per_op_ns(n, [] { qf::this_fiber::yield(); });
        t.fifo_private = yield_with(bench::user_fifo<false>());
        t.fifo_declared = yield_with(bench::user_fifo<true>());
        return t;
    };

    time_round(); // warm-up: the first bare round trips run about twice as slow
    std::vector<double> bare, windows, yield, yield_per_windows, yield_per_bare, windows_per_bare;
    std::vector<double> fifo_private, fifo_declared, private_per_yield, declared_per_yield;
    for (int round = 0; round < rounds; ++round) {
        round_times const t = time_round();
        bare.push_back(t.bare);
        windows.push_back(t.windows);
        yield.push_back(t.yield);
        yield_per_windows.push_back(t.yield / t.windows);
        yield_per_bare.push_back(t.yield / t.bare);
        windows_per_bare.push_back(t.windows / t.bare);
        fifo_private.push_back(t.fifo_private);
        fifo_declared.push_back(t.fifo_declared);
        private_per_yield.push_back(t.fifo_private / t.yield);
        declared_per_yield.push_back(t.fifo_declared / t.yield);
    }
    stop = true;
    partner.join();

    double const spawn = per_op_ns(n / 10, [] { qf::fiber([] {}).join(); });

    qf::mutex m;
    stop = false;
    qf::fiber contender([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            std::lock_guard<qf::mutex> lk(m);
            qf::this_fiber::yield();
        }
    });
    double const ping_pong = per_op_ns(n, [&] {
        std::lock_guard<qf::mutex> lk(m);
        qf::this_fiber::yield();
    });
    stop = true;
    contender.join();

    struct sky_row {
        char const* name;
        qf::launch policy;
        double ms = 0;
        double peak_mib = 0;
        bool ok = false;
    } rows[] = {{"immediate", qf::launch::immediate}, {"queued", qf::launch::queued}};
    for (sky_row& r : rows) {
        skynet::take_peak_stack_mib();
        double const start = now_ns();
        // On malloc blocks: under Wine each guard of a guarded stack is a
        // mapping of the Linux process, and its limit (vm.max_map_count,
        // 65,530 by default) ends the tree at about 32,000 stacks alive.
        r.ok = skynet::run_counted<qf::fixedsize_stack>(1000000, 16 * 1024, r.policy) ==
               skynet::expected(1000000);
        r.ms = (now_ns() - start) / 1e6;
        r.peak_mib = skynet::take_peak_stack_mib();
    }
    bool const sky_ok = rows[0].ok && rows[1].ok;

    std::printf("%d interleaved rounds of %ld round trips: median (lowest-highest)\n", rounds, n);
    print_row("bare context round trip", bare, "", {}, "");
    print_row("Windows fiber round trip", windows, "", windows_per_bare, "bare");
    print_row("fiber yield round trip", yield, "", yield_per_windows, "Windows fibers",
              yield_per_bare, "bare");
    print_row("own fifo, private queue", fifo_private, "", private_per_yield, "round_robin");
    print_row("own fifo, declared fifo", fifo_declared, "", declared_per_yield, "round_robin");
    double const yield_median = spread_of(yield).median;
    std::printf("%-26s %6.1f ns  (%.1fx yield)\n", "spawn + join", spawn, spawn / yield_median);
    std::printf("%-26s %6.1f ns  (%.2fx yield)\n", "mutex ping-pong", ping_pong,
                ping_pong / yield_median);
    for (sky_row const& r : rows)
        std::printf(
            "skynet 1e6 leaves, 16 KiB fixedsize_stack, %-9s %8.1f ms, peak stacks %.0f MiB%s\n",
            r.name, r.ms, r.peak_mib, r.ok ? "" : "  WRONG SUM");
    std::free(stack);
    return sky_ok ? 0 : 1;
}
