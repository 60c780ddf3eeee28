// One round trip (two switches) to a context that switches straight back:
// jump_fcontext beside the reference switch that saves the same state,
// Windows fibers (SwitchToFiber) and a stackless C++20 coroutine. Timed with
// QueryPerformanceCounter (Google Benchmark is not built for this target);
// prints each mechanism's time as a multiple of jump_fcontext's.
#include "echo_contexts.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr long iterations = 2'000'000;
constexpr int runs = 7;

double seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    static LARGE_INTEGER const frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// The fastest of several runs, per round trip.
template <class Peer>
double time_round_trip(Peer& peer) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER start, stop;
        QueryPerformanceCounter(&start);
        for (long i = 0; i < iterations; ++i)
            peer.round_trip();
        QueryPerformanceCounter(&stop);
        best = std::min(best, seconds(start, stop) / iterations);
    }
    return best;
}

void* main_fiber = nullptr;

void WINAPI fiber_echo(void*) {
    for (;;)
        SwitchToFiber(main_fiber);
}

class fiber_peer {
public:
    fiber_peer()
        : fiber_(CreateFiber(bench::ctx::stack_traits::default_size(), fiber_echo, nullptr)) {}
    ~fiber_peer() { DeleteFiber(fiber_); }
    void round_trip() { SwitchToFiber(fiber_); }

private:
    void* fiber_;
};

} // namespace

int main() {
    main_fiber = ConvertThreadToFiber(nullptr);
    if (main_fiber == nullptr) {
        std::fprintf(stderr, "ConvertThreadToFiber failed\n");
        return 1;
    }
    bench::fcontext_peer fcontext;
    bench::reference_peer reference;
    fiber_peer fiber;
    auto coroutine = bench::coroutine_peer::start();

    double const jump = time_round_trip(fcontext);
    struct row {
        char const* name;
        double time;
    } const rows[] = {{"reference switch", time_round_trip(reference)},
                      {"jump_fcontext", jump},
                      {"SwitchToFiber", time_round_trip(fiber)},
                      {"C++20 coroutine", time_round_trip(coroutine)}};
    std::printf("round trip (2 switches), best of %d runs of %ld; time / jump_fcontext\n", runs,
                iterations);
    for (row const& r : rows)
        std::printf("  %-18s %8.3f\n", r.name, r.time / jump);
    ConvertFiberToThread();
    return 0;
}
