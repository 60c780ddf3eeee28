// One monitored call of a trivial callable: alone, where every call installs
// and removes the fault handling, and while it is already held (here by an
// enclosing monitored call; in a test module's run by the framework), where
// a call costs no system call. The plain call is the baseline.
#include <quill/test/execution_monitor.hpp>

#include <benchmark/benchmark.h>

namespace {

int trivial() {
    return 1;
}

void plain_call(benchmark::State& state) {
    quill::function<int()> const body(&trivial);
    for (auto _ : state)
        benchmark::DoNotOptimize(body());
}

void monitored_call_alone(benchmark::State& state) {
    quill::execution_monitor monitor;
    quill::function<int()> const body(&trivial);
    for (auto _ : state)
        benchmark::DoNotOptimize(monitor.execute(body));
}

void monitored_call_while_held(benchmark::State& state) {
    quill::execution_monitor outer;
    outer.execute([&state] {
        quill::execution_monitor monitor;
        quill::function<int()> const body(&trivial);
        for (auto _ : state)
            benchmark::DoNotOptimize(monitor.execute(body));
        return 0;
    });
}

} // namespace

BENCHMARK(plain_call);
BENCHMARK(monitored_call_alone);
BENCHMARK(monitored_call_while_held);

BENCHMARK_MAIN();
