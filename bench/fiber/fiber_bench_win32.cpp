// Windows fiber costs, self-timed with QueryPerformanceCounter (Google
// Benchmark is not available for MinGW): a yield round trip between two
// fibers against the bare context round trip and a pair of Windows fibers,
// spawn and join, a mutex ping-pong and the skynet tree on one thread.
#include "skynet.hpp"

#include <quill/context/fcontext.hpp>
#include <quill/fiber.hpp>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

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

} // namespace

int main() {
    long const n = 2000000;

    std::size_t const size = 64 * 1024;
    char* stack = static_cast<char*>(std::malloc(size));
    qc::fcontext_t other = qc::make_fcontext(stack + size, size, bare_entry);
    double const bare = per_op_ns(n, [&] { other = qc::jump_fcontext(other, nullptr).from; });

    main_fiber = ConvertThreadToFiber(nullptr);
    void* win = CreateFiber(64 * 1024, windows_fiber, nullptr);
    double const windows = per_op_ns(n, [&] { SwitchToFiber(win); });
    DeleteFiber(win);
    ConvertFiberToThread();

    std::atomic<bool> stop{false};
    qf::fiber partner([&stop] {
        while (!stop.load(std::memory_order_relaxed))
            qf::this_fiber::yield();
    });
    double const yield = per_op_ns(n, [] { qf::this_fiber::yield(); });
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
        r.ok = skynet::run_counted(1000000, 16 * 1024, r.policy) == skynet::expected(1000000);
        r.ms = (now_ns() - start) / 1e6;
        r.peak_mib = skynet::take_peak_stack_mib();
    }
    bool const sky_ok = rows[0].ok && rows[1].ok;

    std::printf("bare context round trip   %8.1f ns\n", bare);
    std::printf("Windows fiber round trip  %8.1f ns  (%.2fx bare)\n", windows, windows / bare);
    std::printf("fiber yield round trip    %8.1f ns  (%.2fx bare, %.2fx Windows fibers)\n", yield,
                yield / bare, yield / windows);
    std::printf("spawn + join              %8.1f ns  (%.1fx yield)\n", spawn, spawn / yield);
    std::printf("mutex ping-pong           %8.1f ns  (%.2fx yield)\n", ping_pong,
                ping_pong / yield);
    for (sky_row const& r : rows)
        std::printf("skynet 1e6 leaves, 16 KiB, %-9s %8.1f ms, peak stacks %.0f MiB%s\n", r.name,
                    r.ms, r.peak_mib, r.ok ? "" : "  WRONG SUM");
    std::free(stack);
    return sky_ok ? 0 : 1;
}
