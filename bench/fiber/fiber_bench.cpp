// Fiber costs side by side: a yield round trip against the bare context
// switch round trip, spawn and join, a mutex ping-pong, and the skynet tree
// on one thread and with work stealing on every core.
#include "skynet.hpp"
#include "user_fifo.hpp"

#include <quill/context/fcontext.hpp>
#include <quill/fiber.hpp>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace qf = quill::fibers;
namespace qc = quill::context;

namespace {

// Bare machine context: one jump there and one back per round trip.
void bare_entry(qc::fcontext_transfer t) {
    for (;;)
        t = qc::jump_fcontext(t.from, nullptr);
}

void bm_context_round_trip(benchmark::State& state) {
    std::size_t const size = 64 * 1024;
    char* stack = static_cast<char*>(std::malloc(size));
    qc::fcontext_t other = qc::make_fcontext(stack + size, size, bare_entry);
    for (auto _ : state)
        other = qc::jump_fcontext(other, nullptr).from;
    std::free(stack);
}
BENCHMARK(bm_context_round_trip);

// One yield of this fiber runs the other fiber's yield: a round trip.
void bm_yield_round_trip(benchmark::State& state) {
    std::atomic<bool> stop{false};
    qf::fiber other([&stop] {
        while (!stop.load(std::memory_order_relaxed))
            qf::this_fiber::yield();
    });
    qf::this_fiber::yield();
    for (auto _ : state)
        qf::this_fiber::yield();
    stop = true;
    other.join();
}
BENCHMARK(bm_yield_round_trip);

// The yield round trip on a thread of its own whose algorithm is Algo.
template <class Algo>
void bm_yield_round_trip_with(benchmark::State& state) {
    bench::on_thread_with<Algo>([&state] { bm_yield_round_trip(state); });
}
BENCHMARK(bm_yield_round_trip_with<qf::algo::round_robin>)->Name("bm_yield_round_trip/round_robin");
BENCHMARK(bm_yield_round_trip_with<bench::user_fifo<false>>)->Name("bm_yield_round_trip/user_fifo");
BENCHMARK(bm_yield_round_trip_with<bench::user_fifo<true>>)
    ->Name("bm_yield_round_trip/user_fifo_declared");
BENCHMARK(bm_yield_round_trip_with<qf::algo::run_next>)->Name("bm_yield_round_trip/run_next");

void bm_spawn_join(benchmark::State& state) {
    for (auto _ : state)
        qf::fiber([] {}).join();
}
BENCHMARK(bm_spawn_join);

// Two fibers hand a mutex back and forth: one iteration is one hand-over.
void bm_mutex_ping_pong(benchmark::State& state) {
    qf::mutex m;
    std::atomic<bool> stop{false};
    qf::fiber other([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            std::lock_guard<qf::mutex> lk(m);
            qf::this_fiber::yield();
        }
    });
    for (auto _ : state) {
        std::lock_guard<qf::mutex> lk(m);
        qf::this_fiber::yield();
    }
    stop = true;
    other.join();
}
BENCHMARK(bm_mutex_ping_pong);

long peak_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Arguments: leaves, stack size, launch policy (0 immediate, 1 queued).
void skynet_rows(benchmark::internal::Benchmark* b) {
    for (long policy : {0, 1}) {
        b->Args({100000, 128 * 1024, policy});
        b->Args({1000000, 16 * 1024, policy});
    }
}

void bm_skynet(benchmark::State& state) {
    auto const leaves = static_cast<std::uint64_t>(state.range(0));
    auto const stack = static_cast<std::size_t>(state.range(1));
    auto const policy = static_cast<qf::launch>(state.range(2));
    skynet::take_peak_stack_mib();
    for (auto _ : state)
        if (skynet::run_counted(leaves, stack, policy) != skynet::expected(leaves))
            state.SkipWithError("wrong sum");
    state.counters["peak_stack_MiB"] = skynet::take_peak_stack_mib();
    state.counters["process_peak_rss_MiB"] = static_cast<double>(peak_rss_mib());
}

void bm_skynet_one_thread(benchmark::State& state) {
    bm_skynet(state);
}
BENCHMARK(bm_skynet_one_thread)->Apply(skynet_rows)->Unit(benchmark::kMillisecond)->Iterations(3);

// Work stealing on every core: a pool whose threads install the algorithm
// once (an instance per thread for the life of the process) and serve runs.
class stealing_pool {
public:
    stealing_pool() : count_(std::max(2u, std::thread::hardware_concurrency())) {
        for (unsigned t = 1; t < count_; ++t)
            threads_.emplace_back([this] {
                qf::use_scheduling_algorithm<qf::algo::work_stealing>(count_, false);
                std::unique_lock<qf::mutex> lk(m_);
                cv_.wait(lk, [this] { return stop_; });
            });
        qf::use_scheduling_algorithm<qf::algo::work_stealing>(count_, false);
    }
    ~stealing_pool() {
        {
            std::lock_guard<qf::mutex> lk(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_)
            t.join();
    }
    unsigned size() const { return count_; }

private:
    unsigned count_;
    std::vector<std::thread> threads_;
    qf::mutex m_;
    qf::condition_variable cv_;
    bool stop_ = false;
};

std::unique_ptr<stealing_pool> pool;

void bm_skynet_work_stealing(benchmark::State& state) {
    if (!pool)
        pool = std::make_unique<stealing_pool>();
    state.counters["threads"] = pool->size();
    bm_skynet(state);
}
BENCHMARK(bm_skynet_work_stealing)
    ->Apply(skynet_rows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

// The pool's threads must end while this thread's scheduler still exists.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pool.reset();
}
