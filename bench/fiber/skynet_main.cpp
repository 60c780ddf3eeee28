// The skynet tree as a whole program, so that its time and peak resident
// memory can be measured beside the Go program's (bench/fiber/compare.sh).
//
//   bench_fiber_skynet [leaves] [settings] [threads]
//
// settings: "default" (default_stack, launch::queued, round_robin) or
// "short" (what the README recommends for many short fibers: default_stack of
// 16 KiB, run_next on one thread and run_next_stealing on more) or "malloc"
// (as default, with fixedsize_stack). threads: 1, or more for work_stealing
// (run_next_stealing when "short") on that many threads (0: every core).
#include "skynet.hpp"

#include <quill/fiber.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace qf = quill::fibers;

namespace {

std::uint64_t run(std::uint64_t leaves, char const* settings) {
    if (std::strcmp(settings, "malloc") == 0)
        return skynet::run(leaves, qf::fixedsize_stack(), qf::launch::queued);
    if (std::strcmp(settings, "short") == 0)
        return skynet::run(leaves, qf::default_stack(16 * 1024), qf::launch::queued);
    return skynet::run(leaves, qf::default_stack(), qf::launch::queued);
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t const leaves = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    char const* const settings = argc > 2 ? argv[2] : "default";
    bool const recommended = std::strcmp(settings, "short") == 0;
    unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());

    std::vector<std::thread> helpers;
    bool stop = false;
    qf::mutex m;
    qf::condition_variable cv;
    auto const share_work = [&] {
        if (recommended)
            qf::use_scheduling_algorithm<qf::algo::run_next_stealing>();
        else
            qf::use_scheduling_algorithm<qf::algo::work_stealing>(threads, false);
    };
    if (threads > 1) {
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back([&] {
                share_work();
                std::unique_lock<qf::mutex> lk(m);
                cv.wait(lk, [&] { return stop; });
            });
        share_work();
    } else if (recommended) {
        qf::use_scheduling_algorithm<qf::algo::run_next>();
    }

    auto const start = std::chrono::steady_clock::now();
    std::uint64_t const sum = run(leaves, settings);
    double const ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("quill skynet %llu leaves (%s, %u thread%s): sum %llu in %.0f ms\n",
                static_cast<unsigned long long>(leaves), settings, threads, threads == 1 ? "" : "s",
                static_cast<unsigned long long>(sum), ms);

    {
        std::lock_guard<qf::mutex> lk(m);
        stop = true;
    }
    cv.notify_all();
    for (auto& t : helpers)
        t.join();
    return sum == skynet::expected(leaves) ? 0 : 1;
}
